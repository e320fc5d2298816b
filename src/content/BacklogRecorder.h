#pragma once

#include <memory>
#include <string>

#include "engine/EngineModule.h"

namespace player {

// The text history of the episode being played: every line a Text command shows, as "speaker: text" (or
// the text alone), one per line, kept in a local text file per episode so the player can read it again.
// A plain object that the app registers as an engine module, so it sees the Text commands offered to
// every module; it handles none of them.
//
// History grows by batches: the lines of the batch being played are pending and join the committed
// history when the next batch is prepared; Save stores only the committed history.
class BacklogRecorder : public IEngineModule, public std::enable_shared_from_this<BacklogRecorder> {
public:
    static constexpr int kLineWidth = 18;  // characters per line when wrapping Japanese

    // Break lines for Japanese at kLineWidth characters (tags removed); set by the creator.
    bool wrap = false;

    // Remembers the name and replaces the committed history by the file's text; pending lines stay. A
    // name local storage refuses gives an empty history and a log line.
    void Load(const std::string& fileName);
    // Hands the committed history to the file writer, to be stored under the file name behind the frame;
    // false when no history can be stored under the name. A failed write is logged when the writer reports it.
    bool Save();
    // Waits until the writes handed over so far are on disk.
    void Flush();
    void Clear();
    // The committed history followed by the pending lines.
    std::string GetText() const { return committed_ + pending_; }
    const std::string& fileName() const { return fileName_; }

    // The line as recorded: speaker and text already expanded.
    static std::string FormatLine(const std::string& speaker, const std::string& text, bool wrap);

    void SetModuleActive(bool) override {}
    // A new batch is about to be prepared: the pending lines are committed.
    void PreloadCommands(const CommandList& commands, ResourceRequests& requests) override;
    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) override;
    void StartCommands(TimelineAnimator& animator, const CommandList& commands, ResourceLookup& resources) override;
    void UpdateModule(TimelineAnimator&, float) override {}

private:
    std::string committed_;
    std::string pending_;
    std::string fileName_;
    std::string lastText_;
    bool hasLastText_ = false;
};

}  // namespace player
