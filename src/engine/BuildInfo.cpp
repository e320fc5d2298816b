/*
 * Reads the built-in build description, passes its id and commit to the crash reporter and logs
 * all three values. A standard exception on the way ends in an "unknown" build id and does not
 * reach the caller.
 */
#include "engine/BuildInfo.h"

#include "platform/services/CrashMetadata.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "util/RecordJson.h"

namespace player {

PLAYER_DEFINE_RECORD(BuildInfo, "BuildInfo", Record) {
    r.field("buildID", &BuildInfo::buildID).field("date", &BuildInfo::date).field("gitCommit", &BuildInfo::gitCommit);
}

void BuildInfo::Initialize() {
    try {
        auto text = platform::Paths::LoadBuiltinText("build-info");
        // Without the resource nothing is set or logged; "unknown" is kept for a step that throws.
        if (!text) return;
        auto info = FromJsonText<BuildInfo>(*text);
        if (!info) return;
        platform::CrashMetadata::SetMetadata("buildID", info->buildID);
        platform::CrashMetadata::SetMetadata("gitCommit", info->gitCommit);
        platform::Log::Info("BuildInfo: " + info->buildID + " commit " + info->gitCommit + " date " + info->date);
    } catch (const std::exception&) {
        platform::CrashMetadata::SetMetadata("buildID", "unknown");
        platform::Log::Info("BuildInfo: unknown");
    }
}

}  // namespace player
