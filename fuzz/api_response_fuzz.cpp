// Server answers are outside input. The fuzz input becomes one answer: its "X-Status" value, its headers
// and its body, delivered through the transport seam to ApiClient and ApiService (the first byte picks the
// answer type; its top bit gives the token request the body too, so the token parser reads it). Whatever
// comes, the caller hears exactly once and nothing crashes.
//
// Input: [selector] [X-Status text] '\n' ["Name: value" '\n']* '\n' [body]
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/ApiService.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/World.h"
#include "platform/services/Log.h"
#include "platform/web/ScriptedTransport.h"
#include "platform/web/WebTransport.h"
#include "wire/records/AppApi.h"
#include "wire/records/SaveApi.h"
#include "wire/records/UserStatusApi.h"

namespace {

struct Answer {
    bool hasStatus = false;
    std::string status;
    platform::WebHeaders headers;
    platform::Bytes body;
};

Answer Split(const uint8_t* data, size_t size) {
    Answer a;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    size_t line = rest.find('\n');
    if (line == std::string_view::npos) {
        a.body.assign(rest.begin(), rest.end());
        return a;
    }
    a.hasStatus = line > 0 || (!rest.empty() && rest[0] != '-');
    a.status = std::string(rest.substr(0, line));
    rest = rest.substr(line + 1);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view header = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (header.empty()) break;
        size_t colon = header.find(':');
        if (colon == std::string_view::npos) continue;
        a.headers.Add(std::string(header.substr(0, colon)), std::string(header.substr(colon + 1)));
    }
    a.body.assign(rest.begin(), rest.end());
    return a;
}

const std::string kToken =
    R"({"is_init":"1","token_type":"Bearer","expires_in":"3600","access_token":"t","refresh_token":"r"})";

template <class TRequest, class TResponse>
void Typed(player::ApiService& api, int& calls) {
    api.SendRequest<TRequest, TResponse>(
        api.FillHeaders({"X-adid", "X-analytics"}), std::make_shared<TRequest>(),
        [&calls](std::shared_ptr<TResponse> r) {
            if (!r) std::abort();  // a success always carries its answer
            ++calls;
        },
        [&calls](const std::string&) { ++calls; });
}

template <class TRequest>
void Bodiless(player::ApiService& api, int& calls) {
    api.SendRequest<TRequest>(api.FillHeaders({"X-adid", "X-analytics"}), std::make_shared<TRequest>(),
                              [&calls] { ++calls; }, [&calls](const std::string&) { ++calls; });
}

using Sender = void (*)(player::ApiService&, int&);
const Sender kSenders[] = {
    Typed<player::UserStatusRequest, player::UserStatusResponse>,
    Typed<player::LoginRequest, player::LoginResponse>,
    Bodiless<player::UserStatusRequest>,
};

class Analytics final : public player::AnalyticsSource {
public:
    bool HasPending() override { return true; }
    std::string TakePending() override { return R"({"list":[]})"; }
    void Acknowledge(const std::optional<std::vector<std::string>>&) override {}
    void Disable() override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t selector = data[0];
    Answer answer = Split(data + 1, size - 1);
    if (answer.hasStatus) answer.headers.Set("X-Status", answer.status);
    auto transport = std::make_shared<platform::ScriptedTransport>();
    transport->SetResponder([&](const platform::WebTransfer& t) {
        platform::WebTransferResult r;
        r.completed = true;
        r.status = 200;
        if (t.url.find("/token") != std::string::npos) {
            if (selector & 0x80)
                r.body = answer.body;
            else
                r.body.assign(kToken.begin(), kToken.end());
            return r;
        }
        r.headers = answer.headers;
        r.body = answer.body;
        return r;
    });
    platform::WebTransport::SetCurrent(transport);
    int calls = 0;
    {
        player::ServerSettings s{"p", "https://api.invalid/api", "https://api.invalid/token", "2", "s", "u", "p"};
        auto api = std::make_shared<player::ApiService>(s, "1", std::make_shared<Analytics>(), 0);
        api->SetOnMaintenance([&calls](int32_t, std::optional<std::string>, std::optional<std::string>) { ++calls; });
        if (selector & 0x40) api->SetOnForceUpgrade([&calls] { ++calls; });
        kSenders[(selector & 0x3F) % std::size(kSenders)](*api, calls);
        // Retries wait 1 s and 2 s; reports go out too. 40 frames of 1 s see every path to its end.
        for (int i = 0; i < 40; ++i) platform::FrameLoop::Step(1.0f);
        // Exactly one of the callback, the failure callback and the app's two handlers.
        if (calls != 1) std::abort();
    }
    platform::World::Reset();
    player::ApiService::ResetClientForTests();
    player::ApiClient::ResetRunnerForTests();
    platform::WebTransport::SetCurrent(nullptr);
    return 0;
}
