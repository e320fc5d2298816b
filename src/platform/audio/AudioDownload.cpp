/*
 * Chains a size-capped web request to a whole decode and reports both through one operation.
 * Copies of the handle and the completion callback share a single State, which is why the result
 * is visible from any copy. A request error is passed on as it is, while a decode failure gets a
 * message naming the expected type.
 */
#include "platform/audio/AudioDownload.h"

#include "platform/audio/AudioDecoder.h"

namespace platform {

struct AudioDownload::State {
    WebRequest request;
    AudioFormat type;
    AsyncOperation operation;
    bool sent = false;
    std::shared_ptr<AudioClip> clip;

    State(WebRequest r, AudioFormat t) : request(std::move(r)), type(t) {}
};

AudioDownload AudioDownload::Get(std::string url, AudioFormat type) {
    auto request = WebRequest::Get(std::move(url));
    request.SetMaxResponseBytes(kMaxBytes);
    return AudioDownload(std::make_shared<State>(std::move(request), type));
}

AsyncOperation AudioDownload::Send() {
    auto& s = *state_;
    // A second request is never issued, even after a failure; a retry needs a new download.
    if (s.sent) return s.operation;
    s.sent = true;
    // The request's completion keeps the download alive while it is in flight, and lets go once it ran.
    auto keep = state_;
    s.request.Send().OnCompleted([keep] {
        State& state = *keep;
        if (!state.request.succeeded()) {
            state.operation.Fail(state.request.error());
            return;
        }
        auto bytes = std::make_shared<MemoryStream>(state.request.body());
        // Decodes whole rather than streaming, and lets the decoder close the memory stream on
        // success. The clip is stored before Complete, so it is already there for whoever the
        // operation notifies.
        state.clip = AudioDecoder::Decode(bytes, state.type, state.request.url(), false, false, true);
        if (state.clip)
            state.operation.Complete();
        else
            state.operation.Fail(std::string("Unable to decode the ") + AudioFormatName(state.type) + " clip");
    });
    return s.operation;
}

void AudioDownload::Abort() { state_->request.Abort(); }

bool AudioDownload::isDone() const { return state_->operation.isDone(); }
bool AudioDownload::succeeded() const { return state_->operation.isDone() && state_->clip != nullptr; }
const std::string& AudioDownload::error() const { return state_->operation.error(); }
const std::shared_ptr<AudioClip>& AudioDownload::clip() const { return state_->clip; }

}  // namespace platform
