/*
 * Lays out the login call and its answer on the wire. LoginRequest is an array of command records,
 * each able to carry its own API code, and LoginResponse is a map with the answers under such
 * codes. In a map entry the first string is the wire key, the second the stored name and the third
 * item the member, so the two names may differ. The setters at the end write into command objects
 * that LoginRequest creates with itself, and they throw when the one they need is null.
 */
#include "wire/records/AppApi.h"

namespace player {

// The code travels under "id", although the member and its stored name are apiCode. Its
// initializer presets it to "010001", while accountId stays absent until
// LoginRequest::SetAccountId fills it.
PLAYER_DEFINE_RECORD(AccountRequest, "Api.AccountRequest", Record) {
    r.wireMap({{"id", "apiCode", &AccountRequest::apiCode, WireFlag::WriteOnly},
               {"account_id", "accountId", &AccountRequest::accountId}});
}

// Sends the same "020001" code as DramaInfoQuery, but its parameter is a package name instead of a
// drama id.
PLAYER_DEFINE_RECORD(DramaInfoCall, "Api.DramaInfoCall", Record) {
    r.wireMap({{"id", "apiCode", &DramaInfoCall::apiCode, WireFlag::WriteOnly},
               {"package_name", "packageName", &DramaInfoCall::packageName}});
}

PLAYER_DEFINE_RECORD(DramaListRequest, "Api.DramaListRequest", Record) {
    r.wireMap({{"id", "apiCode", &DramaListRequest::apiCode, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(ConstantsRequest, "Api.ConstantsRequest", Record) {
    r.wireMap({{"id", "apiCode", &ConstantsRequest::apiCode, WireFlag::WriteOnly},
               {"version", "version", &ConstantsRequest::version}});
}

PLAYER_DEFINE_RECORD(MinigameStatusRequest, "Api.MinigameStatusRequest", Record) {
    r.wireMap({{"id", "apiCode", &MinigameStatusRequest::apiCode, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(NoticeRequest, "Api.NoticeRequest", Record) {
    r.wireMap({{"id", "apiCode", &NoticeRequest::apiCode, WireFlag::WriteOnly},
               {"package_name", "packageName", &NoticeRequest::packageName}});
}

PLAYER_DEFINE_RECORD(AdBonusRequest, "Api.AdBonusRequest", Record) {
    r.wireMap({{"id", "apiCode", &AdBonusRequest::apiCode, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(AnnouncementRequest, "Api.AnnouncementRequest", Record) {
    r.wireMap({{"id", "apiCode", &AnnouncementRequest::apiCode, WireFlag::WriteOnly}});
}

// The matching answer form is DramaGroupResponse, which LoginResponse maps under the same "020004"
// code.
PLAYER_DEFINE_RECORD(DramaGroupRequest, "Api.DramaGroupRequest", Record) {
    r.wireMap({{"id", "apiCode", &DramaGroupRequest::apiCode, WireFlag::WriteOnly}});
}

// The index fixes the place of each command in the array, so inserting one in the middle would
// move all that follow it. Analytics comes last, at 12, and is the one member that starts out
// null; the other twelve are created together with the request.
PLAYER_DEFINE_RECORD(LoginRequest, "Api.LoginRequest", Record) {
    r.wireArray({{0, "account", &LoginRequest::account},
                 {1, "dramaInfo", &LoginRequest::dramaInfo},
                 {2, "dramaList", &LoginRequest::dramaList},
                 {3, "constants", &LoginRequest::constants},
                 {4, "userStatusCall", &LoginRequest::userStatusCall},
                 {5, "minigameStatus", &LoginRequest::minigameStatus},
                 {6, "languages", &LoginRequest::languages},
                 {7, "shopProducts", &LoginRequest::shopProducts},
                 {8, "exchanges", &LoginRequest::exchanges},
                 {9, "notice", &LoginRequest::notice},
                 {10, "adBonus", &LoginRequest::adBonus},
                 {11, "announcement", &LoginRequest::announcement},
                 {12, "analytics", &LoginRequest::analytics}});
}

PLAYER_DEFINE_RECORD(LoginBonus, "Api.LoginBonus", Record) {
    r.wireMap({{"ticket", "ticket", &LoginBonus::ticket}, {"ruby", "ruby", &LoginBonus::ruby}});
}

// The counts sit one level deeper than the names suggest: LoginResponse::loginBonus is this
// record, and its bonus is the LoginBonus. On the wire the tickets are therefore at "010001", then
// "bonus", then "ticket". Both pointers start out null and need a check before use.
PLAYER_DEFINE_RECORD(AccountResponse, "Api.AccountResponse", Record) {
    r.wireMap({{"bonus", "bonus", &AccountResponse::bonus},
               {"isNewUser", "isNewUser", &AccountResponse::isNewUser}});
}

PLAYER_DEFINE_RECORD(DramaBanner, "Api.DramaBanner", Record) {
    r.wireMap({{"url", "url", &DramaBanner::url},
               {"image", "image", &DramaBanner::image},
               {"package_name", "packageName", &DramaBanner::packageName},
               {"weight", "weight", &DramaBanner::weight},
               {"at", "at", &DramaBanner::at}});
}

PLAYER_DEFINE_RECORD(DramaListResponse, "Api.DramaListResponse", Record) {
    r.wireMap({{"dramas", "dramas", &DramaListResponse::dramas}});
}

PLAYER_DEFINE_RECORD(DramaGroup, "Api.DramaGroup", Record) {
    r.wireMap({{"name", "name", &DramaGroup::name},
               {"type", "type", &DramaGroup::type},
               {"banner_list", "bannerList", &DramaGroup::bannerList}});
}

// The wire key "drama_group" is singular although it holds a list. The entries of dmdList are full
// DramaInfo records, so a change to that record's wire form also changes this answer.
PLAYER_DEFINE_RECORD(DramaGroupResponse, "Api.DramaGroupResponse", Record) {
    r.wireMap({{"drama_group", "dramaGroups", &DramaGroupResponse::dramaGroups},
               {"dmd_list", "dmdList", &DramaGroupResponse::dmdList}});
}

PLAYER_DEFINE_RECORD(NoticeResponse, "Api.NoticeResponse", Record) {
    r.wireMap({{"title", "title", &NoticeResponse::title},
               {"message", "message", &NoticeResponse::message},
               {"action_text", "actionText", &NoticeResponse::actionText},
               {"deeplink", "deeplink", &NoticeResponse::deeplink},
               {"referrer", "referrer", &NoticeResponse::referrer}});
}

PLAYER_DEFINE_RECORD(Announcement, "Api.Announcement", Record) {
    r.wireMap({{"id", "id", &Announcement::id},
               {"title_key", "titleKey", &Announcement::titleKey},
               {"text_key", "textKey", &Announcement::textKey},
               {"image_url", "imageUrl", &Announcement::imageUrl},
               {"trigger_type", "triggerType", &Announcement::triggerType},
               {"trigger_param", "triggerParam", &Announcement::triggerParam},
               {"action_key", "actionKey", &Announcement::actionKey},
               {"action_param", "actionParam", &Announcement::actionParam}});
}

PLAYER_DEFINE_RECORD(MinigameStatusResponse, "Api.MinigameStatusResponse", Record) {
    r.wireMap({{"game", "game", &MinigameStatusResponse::game},
               {"badge", "badge", &MinigameStatusResponse::badge},
               {"is_available", "isAvailable", &MinigameStatusResponse::isAvailable},
               {"available_at", "availableAt", &MinigameStatusResponse::availableAt}});
}

PLAYER_DEFINE_RECORD(AdBonusResponse, "Api.AdBonusResponse", Record) {
    r.wireMap(
        {{"bonus", "bonus", &AdBonusResponse::bonus}, {"deeplink", "deeplink", &AdBonusResponse::deeplink}});
}

PLAYER_DEFINE_RECORD(DramaEpisodeEntry, "Api.DramaEpisodeEntry", Record) {
    r.field("dramaId", &DramaEpisodeEntry::dramaId)
        .field("episodeId", &DramaEpisodeEntry::episodeId)
        .field("chapterId", &DramaEpisodeEntry::chapterId);
    // The members above are declared with field(), which takes a stored name but no wire key, and
    // the empty array keeps them off the wire. Listing them here would change the form that is
    // sent.
    r.wireArray({});
}

// Answers are matched by code, so their order need not follow LoginRequest: the command at index 2
// sends "010004", and its answer is dramaLinks. The codes are text keys, so their leading zeros
// count. LoginResponse does not declare deliveredIds itself but inherits it from AnalyticsAck, the
// base named here in place of Record.
PLAYER_DEFINE_RECORD(LoginResponse, "Api.LoginResponse", AnalyticsAck) {
    r.wireMap({{"010001", "loginBonus", &LoginResponse::loginBonus},
               {"010004", "dramaLinks", &LoginResponse::dramaLinks},
               {"020004", "dramaCatalog", &LoginResponse::dramaCatalog},
               {"020001", "dramaDetails", &LoginResponse::dramaDetails},
               {"010005", "notice", &LoginResponse::notice},
               {"010006", "constants", &LoginResponse::constants},
               {"013003", "gameAvailability", &LoginResponse::gameAvailability},
               {"010007", "adBonus", &LoginResponse::adBonus},
               {"010008", "popups", &LoginResponse::popups},
               {"070001", "languages", &LoginResponse::languages},
               {"060001", "shopProducts", &LoginResponse::shopProducts},
               {"060002", "exchangeOffers", &LoginResponse::exchangeOffers},
               {"050001", "userStatus", &LoginResponse::userStatus},
               {"011002", "deliveredIds", &LoginResponse::deliveredIds}});
}

namespace {
// Names the request in the errors of RequiredCommand, for example "LoginRequest has no account".
constexpr const char* kLogin = "LoginRequest";
}

// Replaces any earlier id. An empty string is stored as a present text, which is not the same as
// leaving the id absent.
void LoginRequest::SetAccountId(const std::string& accountId) {
    RequiredCommand(account, kLogin, "account").accountId = accountId;
}

// Two commands keep their own copy of the name, so both must be set together or the calls would
// speak of different apps. The notice is looked up second: if it is null, the error comes after
// dramaInfo has been changed.
void LoginRequest::SetPackageName(const std::string& packageName) {
    RequiredCommand(dramaInfo, kLogin, "dramaInfo").packageName = packageName;
    RequiredCommand(notice, kLogin, "notice").packageName = packageName;
}

void LoginRequest::SetConstantsVersion(const std::string& version) {
    RequiredCommand(constants, kLogin, "constants").version = version;
}

// The language command takes the type as text, so 3 is stored as "3".
void LoginRequest::SetAppType(int32_t appType) {
    RequiredCommand(languages, kLogin, "languages").app_type_id = DecimalText(appType);
}

// Makes a new upload on each call, so a second call replaces the first instead of adding to it. A
// null member is no error here, unlike in the other setters, because this method is what fills it.
void LoginRequest::AttachAnalytics(const std::string& json) {
    auto upload = std::make_shared<AnalyticsUpload>();
    upload->json = json;
    analytics = std::move(upload);
}

}  // namespace player
