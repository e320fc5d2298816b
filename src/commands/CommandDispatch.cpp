/*
 * Tells from one static table which module applies a command and what the timeline adds after its
 * event. The queries go through Of to FindCommandDispatch, which climbs from the command's class
 * through its bases to the first listed one. A class with no listed base yields None or false.
 * IsWaitingCommand stands apart: it tests the class ancestry and does not read the table.
 */
#include "commands/CommandDispatch.h"

#include "commands/Commands.h"

namespace player {

// Built on the first call and not changed afterwards, so pointers to its entries stay valid for
// later callers.
const std::vector<CommandDispatch>& CommandDispatchTable() {
    using M = CommandModule;
    // The defaults let a row give only what differs, but the flags go by position. The row of Text
    // needs two false values before its true to reach backlog, and thus neither ends a segment nor
    // adds a continuation.
    struct Row {
        const RecordInfo& info;
        M module;
        bool stop = false;
        bool continuation = false;
        bool backlog = false;
    };
    static const std::vector<CommandDispatch> table = [] {
        const Row rows[] = {
            {Jump::Info(), M::General, true},
            {Expression::Info(), M::General},
            {Condition::Info(), M::General, true},
            {ContentCommand::Info(), M::None},

            {Text::Info(), M::Content, false, false, true},
            {HideText::Info(), M::Content},
            {WaitInput::Info(), M::Content, true},
            {Choice::Info(), M::Content},
            {PremiumChoice::Info(), M::Content},
            {Popup::Info(), M::Content, true, true},
            {PopupYesNo::Info(), M::Content, true},
            {Banner::Info(), M::Content, true, true},
            {ChapterEnd::Info(), M::Content, true},
            {JumpToChapter::Info(), M::Content, true},
            {EpisodeEnd::Info(), M::Content, true},
            {TextArrow::Info(), M::None},
            {AIChat::Info(), M::Content, true, true},
            {AIYesNoChat::Info(), M::Content, true, true},

            {TransitionCommand::Info(), M::SceneTransition},
            {Fade::Info(), M::SceneTransition},
            {Blend::Info(), M::SceneTransition},
            {Mask::Info(), M::SceneTransition},
            {PageCurl::Info(), M::SceneTransition},
            {WaterDrop::Info(), M::SceneTransition},
            {Zoom::Info(), M::SceneTransition},
            {Shader::Info(), M::SceneTransition},

            {AddObject::Info(), M::Scene2D},
            {RemoveObject::Info(), M::Scene2D},
            {MoveObject::Info(), M::Scene2D},
            {MoveObjectXY::Info(), M::Scene2D},
            {MoveObjectID::Info(), M::Scene2D},
            {FollowObject::Info(), M::Scene2D},
            {AnimateObject::Info(), M::Scene2D},
            {SetObjectVars::Info(), M::Scene2D},
            {SetObjectColor::Info(), M::Scene2D},
            {FlipObject::Info(), M::Scene2D},
            {PushObjectFront::Info(), M::Scene2D},
            {ObjectTransition::Info(), M::Scene2D},
            {SetObjectClickable::Info(), M::Scene2D},
            {MoveCamera::Info(), M::Scene2D},
            {MoveCameraXY::Info(), M::Scene2D},
            {MoveCameraID::Info(), M::Scene2D},
            {MoveCameraIDS::Info(), M::Scene2D},
            {CameraFollow::Info(), M::Scene2D},
            {ShakeCamera::Info(), M::Scene2D},
            {CameraColor::Info(), M::Scene2D},
            {Particles::Info(), M::Scene2D},
            {Video::Info(), M::Scene2D},

            {Count::Info(), M::TimedChoice, true},
            {Rythm::Info(), M::TimedChoice, true},

            {TextBoxLeftMargin::Info(), M::Experimental},

            {PlayCommand::Info(), M::Audio},
            {PlayAmbient::Info(), M::Audio},
            {StopAmbient::Info(), M::Audio},
            {PlayBGM::Info(), M::Audio},
            {StopBGM::Info(), M::Audio},
            {PlaySFX::Info(), M::Audio},
            {StopAllSFX::Info(), M::Audio},
            {PlayVoice::Info(), M::Audio},
            {StopAllVoices::Info(), M::Audio},
        };
        std::vector<CommandDispatch> out;
        // Filled by position too: the three flags must keep the order of the members in
        // CommandDispatch, since swapped bools would still compile.
        for (auto& row : rows) out.push_back({&row.info, row.module, row.stop, row.continuation, row.backlog});
        return out;
    }();
    return table;
}

const CommandDispatch* FindCommandDispatch(const RecordInfo& info) {
    auto& table = CommandDispatchTable();
    // The outer loop climbs the bases and the inner one scans the whole table, so the nearest
    // class wins whatever the row order: PremiumChoice finds its own row although Choice stands
    // before it. Classes are compared by the address of their RecordInfo, so Info() has to return
    // the same object on each call.
    for (const RecordInfo* i = &info; i; i = i->base)
        for (auto& entry : table)
            if (entry.command == i) return &entry;
    return nullptr;
}

namespace {
const CommandDispatch* Of(const Command& command) { return FindCommandDispatch(command.recordInfo()); }
}  // namespace

CommandModule ApplyingModule(const Command& command) {
    auto* d = Of(command);
    // None has two sources, a row that says so, like TextArrow, and a class without an entry; the
    // result does not tell them apart.
    return d ? d->module : CommandModule::None;
}

// Not the same as waiting: Choice derives from WaitingCommand, yet its row leaves the flag false,
// so several choices can be offered in one segment.
bool EndsSegment(const Command& command) {
    auto* d = Of(command);
    return d && d->endsSegment;
}

// In the table the rows with this flag, such as Popup and Banner, also end the segment, while
// PopupYesNo ends it without a continuation.
bool AddsContinuationEvent(const Command& command) {
    auto* d = Of(command);
    return d && d->continuationEvent;
}

// Follows the declared bases, so a new subclass of WaitingCommand counts without a row in the
// table.
bool IsWaitingCommand(const Command& command) { return command.recordInfo().IsA(WaitingCommand::Info()); }

}  // namespace player
