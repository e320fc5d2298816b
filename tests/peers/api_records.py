"""The server API records as a peer describes them, independently of our declarations.

Each record is written here from its documented wire form: its shape (a map with text keys or an array by
position), every entry with its key or position, the member it fills, the member's kind and whether the
value is read back or fixed by the constructor, and the constructor's values. From that table this script
makes MessagePack bytes with python3-msgpack and says what our decoder must make of them.

Prints one JSON object per line:
  {"record": full name, "case": ..., "hex": input bytes,
   "members": the decoded record's members by name   (or "error": the decoder's message),
   "canonical": the bytes of those members encoded again,
   "json": json.dumps of the input, "constructed": true when the input is the record as constructed}
  {"check": "story report", the setters' arguments, "hex": the request they build}
  {"check": "price", "negative", "coefficient", "scale", "text": Python's decimal in "f" format}
"""

import collections
import decimal
import json
import math
import random
import struct
import sys
import zlib

import msgpack

PREFIX = "Api."
ADVERT_NETWORK = "rewarded-video"  # what our AdBonusResponse constructor puts into "deeplink"

I32, BOOL, TEXT, ENUM, TEXTS, TEXTMAP, COUNTMAP, COUNTMAPS = (
    "i32", "bool", "text", "enum", "texts", "textmap", "countmap", "countmaps")


def REC(name):
    return ("rec", name)


def LIST(name):
    return ("list", name)


NEW = object()  # constructor value: a fresh record of the member's type


class Record:
    def __init__(self, name, form, entries, ctor=None, extra=None):
        self.name = name
        self.form = form  # "map" or "array"
        # (key or position, member, kind, fixed): fixed members are decoded and dropped.
        self.entries = [(e[0], e[1], e[2], len(e) > 3 and e[3] == "fixed") for e in entries]
        self.ctor = ctor or {}
        self.extra = extra or []  # members off the wire: (member, kind)

    def width(self):
        return max((e[0] for e in self.entries), default=-1) + 1


RECORDS = {}


def record(name, form, entries, ctor=None, extra=None):
    RECORDS[name] = Record(name, form, entries, ctor, extra)


def command(name, code, params, code_member="id", fixed=True):
    """A call record: its code under "id", then text parameters."""
    first = ("id", code_member, TEXT, "fixed") if fixed else ("id", code_member, TEXT)
    record(name, "map", [first] + [(k, m, TEXT) for k, m in params], ctor={code_member: code})


def positions(*members):
    return [(i, m, k) for i, (m, k) in enumerate(members)]


# ---- Analytics ("011002") and user status ("050001")
record("AnalyticsAck", "map", [("011002", "deliveredIds", TEXTS)])
command("AnalyticsUpload", "011002", [("json", "json")])
record("UserStatusQuery", "map", [("id", "id", TEXT, "fixed"), ("011002", "deliveredIds", TEXTS)],
       ctor={"id": "050001"})
record("UserStatus", "map", [("point", "point", I32), ("ticket", "ticket", I32), ("ruby", "ruby", I32),
                             ("lang", "lang", I32), ("free_ticket_time_stamp", "freeTicketTimeStamp", I32),
                             ("video_bonus_time_stamp", "videoBonusTimeStamp", I32),
                             ("email", "email", TEXT), ("identifier", "identifier", TEXT)])
record("UserStatusRequest", "array",
       positions(("userStatusQuery", REC("UserStatusQuery")), ("analyticsUpload", REC("AnalyticsUpload"))),
       ctor={"userStatusQuery": NEW})
record("UserStatusResponse", "map", [("050001", "userStatus", REC("UserStatus"))])

# ---- Shop ("060001", "060002")
command("ShopProductsQuery", "060001", [])
command("ExchangeListRequest", "060002", [], code_member="apiCode")
record("ShopCatalogRequest", "array",
       positions(("shopProducts", REC("ShopProductsQuery")), ("exchanges", REC("ExchangeListRequest"))),
       ctor={"shopProducts": NEW, "exchanges": NEW})
record("ShopProductData", "array",
       positions(("shopProductId", I32), ("assetGroupId", ENUM), ("title", TEXT), ("desc", TEXT),
                 ("storeProductId", TEXT), ("price", TEXT), ("amount", I32), ("bonus", I32), ("hotDeal", BOOL)))
record("ExchangeOffer", "map", [("asset_id", "assetId", I32), ("asset_group_id", "assetGroupId", ENUM),
                                ("asset_num", "assetNum", I32), ("ex_asset_group_id", "exAssetGroupId", ENUM),
                                ("ex_asset_num", "exAssetNum", I32), ("title", "title", TEXT),
                                ("desc", "desc", TEXT)])
record("ShopCatalogResponse", "map", [("060001", "products", LIST("ShopProductData")),
                                      ("060002", "exchangeOffers", LIST("ExchangeOffer"))])

# ---- Drama information ("020001") and manifests
record("ManifestEntry", "map", [("drama_id", "dramaId", I32), ("url", "url", TEXT), ("hash", "hash", TEXT),
                                ("key", "key", TEXT), ("version", "version", TEXT), ("serial", "serial", I32)])
record("EpisodeInfo", "map", [("episode_id", "episodeId", I32), ("key", "key", TEXT), ("title", "title", TEXT),
                              ("desc", "desc", TEXT), ("story_id", "storyId", I32),
                              ("episode_type", "episodeType", I32), ("chapter_num", "chapterNum", I32),
                              ("drama_id", "dramaId", I32)])
record("DramaInfo", "map", [("drama_id", "dramaId", I32), ("version", "version", TEXT), ("serial", "serial", I32),
                            ("title", "title", TEXT), ("package_name", "packageName", TEXT),
                            ("comment", "comment", TEXT), ("desc", "desc", TEXT),
                            ("drama_type_id", "dramaTypeId", I32), ("sex", "sex", ENUM),
                            ("episode_list", "episodeList", LIST("EpisodeInfo")),
                            ("manifest_list", "manifestList", LIST("ManifestEntry"))])
command("DramaInfoQuery", "020001", [("drama_id", "dramaId")])
record("DramaInfoRequest", "array", positions(("dramaInfoQuery", REC("DramaInfoQuery"))),
       ctor={"dramaInfoQuery": NEW})
record("DramaInfoResponse", "map", [("020001", "dramaInfo", REC("DramaInfo"))])

# ---- Languages ("070001")
command("LanguageListCommand", "070001", [("app_type_id", "app_type_id")])
record("LanguageListRequest", "array", positions(("command", REC("LanguageListCommand"))), ctor={"command": NEW})
record("LanguageEntry", "map", [("id", "id", I32), ("title", "title", TEXT), ("version", "version", TEXT),
                                ("iso", "iso", TEXT)])
record("LanguageListResult", "map", [("070001", "languages", LIST("LanguageEntry"))])

# ---- Drama save list and nicknames ("050005", "050014")
command("DramaSavesQuery", "050005", [("drama_id", "dramaId")])
command("NicknameListQuery", "050014", [("drama_id", "dramaId")])

# ---- Progress save ("050004", "050015", "011006"): these commands read their "id" back
command("SaveProgressCommand", "050004",
        [("drama_id", "dramaId"), ("episode_id", "episodeId"), ("story_id", "storyId"), ("chapter_id", "chapterId"),
         ("command_id", "commandId"), ("point", "point"), ("save_slot", "saveSlot"), ("data", "data")], fixed=False)
command("NicknameCommand", "050015", [("drama_id", "drama_id"), ("nickname", "nickname")], fixed=False)
command("VolumeReportCommand", "011006",
        [("drama_id", "drama_id"), ("episode_id", "episode_id"), ("chapter_id", "chapter_id"),
         ("systemvol", "systemvol"), ("appvol", "appvol")], fixed=False)
record("SaveProgressRequest", "array",
       positions(("save_progress", REC("SaveProgressCommand")), ("nickname_update", REC("NicknameCommand")),
                 ("volume_report", REC("VolumeReportCommand"))),
       ctor={"save_progress": NEW, "nickname_update": NEW, "volume_report": NEW})
record("SaveProgressResult", "map", [])
record("SavedProgress", "map", [(k, k, I32) for k in ("drama_id", "episode_id", "story_id", "language_id",
                                                       "chapter_id", "command_id", "save_slot", "point")] +
       [("last_played_at", "last_played_at", TEXT), ("serial", "serial", I32), ("version", "version", TEXT),
        ("data", "data", TEXT)])

# ---- Restart ("050009")
command("RestartChapterCall", "050009", [("drama_id", "dramaId"), ("episode_id", "episodeId"),
                                         ("chapter_id", "chapterId"), ("save_slot", "saveSlot")],
        code_member="apiCode")
record("RestartChapterRequest", "array",
       positions(("restartCall", REC("RestartChapterCall")), ("userStatusCall", REC("UserStatusQuery")),
                 ("saveListCall", REC("DramaSavesQuery")), ("nicknameListCall", REC("NicknameListQuery"))),
       ctor={"restartCall": NEW, "userStatusCall": NEW, "saveListCall": NEW, "nicknameListCall": NEW})
record("RestartChapterResponse", "map", [("050001", "userStatus", REC("UserStatus")),
                                         ("050005", "saveSlots", LIST("SavedProgress"))])

# ---- End of a chapter ("050017") and the episode save list ("050005")
command("EndChapterQuery", "050017", [("drama_id", "dramaId"), ("episode_id", "episodeId"),
                                      ("chapter_id", "chapterId")])
command("EpisodeSavesQuery", "050005", [("drama_id", "dramaId"), ("episode_id", "episodeId")])
record("EndChapterRequest", "array",
       positions(("endChapterQuery", REC("EndChapterQuery")), ("saveSlotRecord", REC("SaveProgressCommand")),
                 ("userStatusQuery", REC("UserStatusQuery"))),
       ctor={"endChapterQuery": NEW, "saveSlotRecord": NEW, "userStatusQuery": NEW})
record("ChapterBonus", "map", [("ticket", "ticket", I32), ("ruby", "ruby", I32)])
record("EndChapterResult", "map", [("bonus", "bonus", REC("ChapterBonus"))])
record("EndChapterResponse", "map", [("050001", "userStatus", REC("UserStatus")),
                                     ("050017", "endChapterResult", REC("EndChapterResult"))])

# ---- Ticket refill ("050011") and video bonus ("050018")
command("TicketRefillQuery", "050011", [])
record("TicketRefillRequest", "array",
       positions(("ticketRefillQuery", REC("TicketRefillQuery")), ("userStatusQuery", REC("UserStatusQuery"))),
       ctor={"ticketRefillQuery": NEW, "userStatusQuery": NEW})
record("TicketRefillResponse", "map", [("050011", "refill", BOOL), ("050001", "userStatus", REC("UserStatus"))])
command("VideoBonusQuery", "050018", [])
record("VideoBonusRequest", "array",
       positions(("videoBonusQuery", REC("VideoBonusQuery")), ("userStatusQuery", REC("UserStatusQuery"))),
       ctor={"videoBonusQuery": NEW, "userStatusQuery": NEW})
record("VideoBonusResponse", "map", [("050018", "hasBonus", BOOL), ("050001", "userStatus", REC("UserStatus"))])

# ---- Local purchase ("080002", "080001")
command("LocalPurchaseOrder", "080002", [("product_key", "productKey"), ("drama_id", "dramaId"),
                                         ("episode_id", "episodeId"), ("chapter_id", "chapterId"),
                                         ("product_num", "productNum")])
command("LocalProductListQuery", "080001", [("drama_id", "dramaId"), ("episode_id", "episodeId")])
record("LocalPurchaseRequest", "array",
       positions(("localPurchaseOrder", REC("LocalPurchaseOrder")),
                 ("localProductListQuery", REC("LocalProductListQuery")),
                 ("userStatusQuery", REC("UserStatusQuery"))),
       ctor={"localPurchaseOrder": NEW, "localProductListQuery": NEW, "userStatusQuery": NEW})
record("LocalProduct", "array",
       positions(("id", I32), ("productKey", TEXT), ("auxValue", I32), ("dramaId", I32), ("episodeId", I32),
                 ("chapterId", I32), ("rubyPrice", I32), ("ticketPrice", I32), ("ownedCount", I32)))
record("LocalPurchaseResponse", "map", [("050001", "userStatus", REC("UserStatus")),
                                        ("080001", "localProducts", LIST("LocalProduct"))])

# ---- "012002"
command("Call012002Query", "012002", [])
record("Call012002Request", "array",
       positions(("call012002Query", REC("Call012002Query")), ("userStatusQuery", REC("UserStatusQuery"))),
       ctor={"call012002Query": NEW, "userStatusQuery": NEW})
record("Call012002Response", "map", [("050001", "userStatus", REC("UserStatus"))])

# ---- Currency exchange ("060004") and drama keywords ("020005")
command("ExchangeOrder", "060004", [("asset_id", "assetId"), ("asset_num", "assetNum"),
                                    ("exchange_asset_group_id", "exchangeAssetGroupId"),
                                    ("exchange_asset_num", "exchangeAssetNum")])
record("ExchangeRequest", "array", positions(("order", REC("ExchangeOrder")), ("userStatus", REC("UserStatusQuery"))),
       ctor={"order": NEW, "userStatus": NEW})
record("ExchangeResponse", "map", [("050001", "userStatus", REC("UserStatus"))])
command("DramaKeywordQuery", "020005", [("keyword", "keyword")])
record("DramaKeywordRequest", "array", positions(("query", REC("DramaKeywordQuery"))), ctor={"query": NEW})
record("DramaListEntry", "map", [("drama_id", "dramaId", I32), ("title", "title", TEXT), ("comment", "comment", TEXT),
                                 ("new_flg", "newFlag", I32), ("package_name", "packageName", TEXT)])
record("DramaKeywordResponse", "array", [], extra=[("dramas", LIST("DramaListEntry"))])

# ---- The login ("010001" and the other codes of its bundle)
command("AccountRequest", "010001", [("account_id", "accountId")], code_member="apiCode")
command("DramaInfoCall", "020001", [("package_name", "packageName")], code_member="apiCode")
command("DramaListRequest", "010004", [], code_member="apiCode")
command("ConstantsRequest", "010006", [("version", "version")], code_member="apiCode")
command("MinigameStatusRequest", "013003", [], code_member="apiCode")
command("NoticeRequest", "010005", [("package_name", "packageName")], code_member="apiCode")
command("AdBonusRequest", "010007", [], code_member="apiCode")
command("AnnouncementRequest", "010008", [], code_member="apiCode")
command("DramaGroupRequest", "020004", [], code_member="apiCode")
LOGIN_CALLS = [("account", "AccountRequest"), ("dramaInfo", "DramaInfoCall"), ("dramaList", "DramaListRequest"),
               ("constants", "ConstantsRequest"), ("userStatusCall", "UserStatusQuery"),
               ("minigameStatus", "MinigameStatusRequest"), ("languages", "LanguageListCommand"),
               ("shopProducts", "ShopProductsQuery"), ("exchanges", "ExchangeListRequest"),
               ("notice", "NoticeRequest"), ("adBonus", "AdBonusRequest"), ("announcement", "AnnouncementRequest")]
record("LoginRequest", "array",
       positions(*[(m, REC(t)) for m, t in LOGIN_CALLS], ("analytics", REC("AnalyticsUpload"))),
       ctor={m: NEW for m, _ in LOGIN_CALLS})
record("LoginBonus", "map", [("ticket", "ticket", I32), ("ruby", "ruby", I32)])
record("AccountResponse", "map", [("bonus", "bonus", REC("LoginBonus")), ("isNewUser", "isNewUser", BOOL)])
record("DramaBanner", "map", [("url", "url", TEXT), ("image", "image", TEXT), ("package_name", "packageName", TEXT),
                              ("weight", "weight", I32), ("at", "at", TEXTS)], ctor={"at": []})
record("DramaListResponse", "map", [("dramas", "dramas", LIST("DramaBanner"))])
record("DramaGroup", "map", [("name", "name", TEXT), ("type", "type", I32), ("banner_list", "bannerList", COUNTMAPS)])
record("DramaGroupResponse", "map", [("drama_group", "dramaGroups", LIST("DramaGroup")),
                                     ("dmd_list", "dmdList", LIST("DramaInfo"))])
record("NoticeResponse", "map", [("title", "title", TEXT), ("message", "message", TEXT),
                                 ("action_text", "actionText", TEXT), ("deeplink", "deeplink", TEXT),
                                 ("referrer", "referrer", TEXTMAP)])
record("Announcement", "map", [("id", "id", I32), ("title_key", "titleKey", TEXT), ("text_key", "textKey", TEXT),
                               ("image_url", "imageUrl", TEXT), ("trigger_type", "triggerType", TEXT),
                               ("trigger_param", "triggerParam", TEXT), ("action_key", "actionKey", TEXT),
                               ("action_param", "actionParam", TEXT)])
record("MinigameStatusResponse", "map", [("game", "game", TEXT), ("badge", "badge", BOOL),
                                         ("is_available", "isAvailable", BOOL),
                                         ("available_at", "availableAt", I32)])
record("AdBonusResponse", "map", [("bonus", "bonus", I32), ("deeplink", "deeplink", TEXT)],
       ctor={"deeplink": ADVERT_NETWORK})
record("DramaEpisodeEntry", "array", [], extra=[("dramaId", I32), ("episodeId", I32), ("chapterId", I32)])
record("LoginResponse", "map", [
    ("010001", "loginBonus", REC("AccountResponse")), ("010004", "dramaLinks", REC("DramaListResponse")),
    ("020004", "dramaCatalog", REC("DramaGroupResponse")), ("020001", "dramaDetails", REC("DramaInfo")),
    ("010005", "notice", REC("NoticeResponse")), ("010006", "constants", TEXTMAP),
    ("013003", "gameAvailability", REC("MinigameStatusResponse")), ("010007", "adBonus", REC("AdBonusResponse")),
    ("010008", "popups", LIST("Announcement")), ("070001", "languages", LIST("LanguageEntry")),
    ("060001", "shopProducts", LIST("ShopProductData")), ("060002", "exchangeOffers", LIST("ExchangeOffer")),
    ("050001", "userStatus", REC("UserStatus")), ("011002", "deliveredIds", TEXTS)])


# ---- App address ("010003")
command("AppUrlQuery", "010003", [("package_name", "package_name")])
record("AppUrlRequest", "array", positions(("appUrlQuery", REC("AppUrlQuery"))), ctor={"appUrlQuery": NEW})
record("AppUrlData", "map", [("url", "url", TEXT)])
record("AppUrlResponse", "map", [("010003", "appUrl", REC("AppUrlData"))])

# ---- Story report ("011003"): the command is a map of texts that starts with its code
record("StoryReportRequest", "array", positions(("command", TEXTMAP)), ctor={"command": {"id": "011003"}})
record("StoryReportResult", "map", [])

# ---- Request error report ("011004") and condition report ("011005")
command("RequestErrorReportCommand", "011004", [("request", "request"), ("response", "response")])
record("RequestErrorReportRequest", "array", positions(("report", REC("RequestErrorReportCommand"))),
       ctor={"report": NEW})
record("RequestErrorReportResult", "map", [])
command("ConditionReportQuery", "011005", [("condition", "condition"), ("type", "type"), ("trace", "trace")])
record("ConditionReportRequest", "array", positions(("conditionReportQuery", REC("ConditionReportQuery"))),
       ctor={"conditionReportQuery": NEW})
record("ConditionReportResponse", "map", [])

# ---- "012001", assets ("012003") and the string list ("012004")
command("Command012001", "012001", [])
record("Command012001Request", "array", positions(("command", REC("Command012001"))), ctor={"command": NEW})
record("Command012001Result", "map", [])
command("AssetCommand", "012003", [("asset_id", "asset_id"), ("asset_num", "asset_num")])
record("AssetRequest", "array", positions(("command", REC("AssetCommand")), ("user_status", REC("UserStatusQuery"))),
       ctor={"command": NEW, "user_status": NEW})
record("AssetResult", "map", [("050001", "user_status", REC("UserStatus"))])
command("StringListCommand", "012004", [])
record("StringListRequest", "array", positions(("command", REC("StringListCommand"))), ctor={"command": NEW})
record("StringListResult", "map", [("012004", "strings", TEXTS)])

# ---- Jackpot ("013001") and its advert bonus ("013002")
command("JackpotStartQuery", "013001", [])
record("JackpotStartRequest", "array",
       positions(("jackpotStartQuery", REC("JackpotStartQuery")), ("userStatusQuery", REC("UserStatusQuery"))),
       ctor={"jackpotStartQuery": NEW, "userStatusQuery": NEW})
record("JackpotResult", "map", [("point", "point", I32), ("prize", "prize", I32), ("ad", "ad", I32),
                                ("adnetwork", "adnetwork", TEXT), ("is_available", "is_available", BOOL),
                                ("available_at", "available_at", I32)])
record("JackpotStartResponse", "map", [("013001", "jackpotResult", REC("JackpotResult")),
                                       ("050001", "userStatus", REC("UserStatus"))])
command("MinigameAdBonusCommand", "013002", [])
record("MinigameAdBonusRequest", "array",
       positions(("minigame", REC("MinigameAdBonusCommand")), ("user_status", REC("UserStatusQuery"))),
       ctor={"minigame": NEW, "user_status": NEW})
record("MinigameAdBonusPoints", "map", [("point", "point", I32)])
record("MinigameAdBonusResult", "map", [("013002", "bonus", REC("MinigameAdBonusPoints")),
                                        ("050001", "user_status", REC("UserStatus"))])

# ---- Resources ("020002", whose drama travels as an integer) and manifests ("020007")
record("ResourceListCommand", "map", [("id", "id", TEXT, "fixed"), ("drama_id", "drama_id", I32),
                                      ("package_name", "package_name", TEXT), ("hash_list", "hash_list", TEXTS)],
       ctor={"id": "020002"})
record("ResourcesListRequest", "array", positions(("resourcesListQuery", REC("ResourceListCommand"))),
       ctor={"resourcesListQuery": NEW})
record("ResourceInfoData", "array",
       positions(("url", TEXT), ("path", TEXT), ("hash", TEXT), ("key", TEXT), ("sizeKb", I32)))
record("ResourcesListResponse", "map", [("020002", "resources", LIST("ResourceInfoData"))])
command("ManifestListCommand", "020007", [("drama_id", "drama_id"), ("serial", "serial")])
record("ManifestListRequest", "array", positions(("command", REC("ManifestListCommand"))), ctor={"command": NEW})
record("ManifestListResult", "map", [("020007", "manifest_list", LIST("ManifestEntry"))])

# ---- Loading progress ("050008") and the game progress query
command("OpenChapterQuery", "050008", [("drama_id", "dramaId"), ("episode_id", "episodeId"),
                                       ("chapter_id", "chapterId"), ("save_slot", "saveSlot")])
record("OpenChapterRequest", "array",
       positions(("openChapterQuery", REC("OpenChapterQuery")), ("userStatusQuery", REC("UserStatusQuery")),
                 ("dramaSavesQuery", REC("DramaSavesQuery")), ("nicknameListQuery", REC("NicknameListQuery"))),
       ctor={"openChapterQuery": NEW, "userStatusQuery": NEW, "dramaSavesQuery": NEW, "nicknameListQuery": NEW})
record("LoadProgressResult", "map", [("050001", "user_status", REC("UserStatus")),
                                     ("050005", "save_slots", LIST("SavedProgress"))])
record("GameProgressRequest", "array",
       positions(("chapterSaveQuery", REC("OpenChapterQuery")), ("userStatusQuery", REC("UserStatusQuery")),
                 ("ownedProductsQuery", REC("LocalProductListQuery")), ("saveListQuery", REC("DramaSavesQuery")),
                 ("nicknameListQuery", REC("NicknameListQuery"))),
       ctor={"chapterSaveQuery": NEW, "userStatusQuery": NEW, "ownedProductsQuery": NEW, "saveListQuery": NEW,
             "nicknameListQuery": NEW})
record("DramaNickname", "map", [("drama_id", "drama_id", I32), ("nickname", "nickname", TEXT),
                                ("version", "version", TEXT)])
record("RubyBonusState", "map", [("available", "available", BOOL), ("ruby", "ruby", I32), ("day", "day", I32),
                                 ("next_ts", "next_ts", I32)])
record("GameProgressResponse", "map", [("050001", "userStatus", REC("UserStatus")),
                                       ("050005", "saves", LIST("SavedProgress")),
                                       ("050014", "nicknames", LIST("DramaNickname")),
                                       ("080001", "ownedProducts", LIST("LocalProduct")),
                                       ("040002", "rubyBonus", REC("RubyBonusState"))])

# ---- Progress reset ("050006"), language ("050007") and the jump to a chapter ("050019")
command("ProgressResetCommand", "050006", [("drama_id", "drama_id"), ("episode_id", "episode_id"),
                                           ("save_slot", "save_slot")])
record("ProgressResetRequest", "array", positions(("command", REC("ProgressResetCommand"))), ctor={"command": NEW})
record("ProgressResetResult", "map", [])
command("SetLanguageQuery", "050007", [("language_id", "language_id")])
record("SetLanguageRequest", "array",
       positions(("setLanguageQuery", REC("SetLanguageQuery")), ("userStatusQuery", REC("UserStatusQuery"))),
       ctor={"setLanguageQuery": NEW, "userStatusQuery": NEW})
record("SetLanguageResponse", "map", [("050001", "userStatus", REC("UserStatus"))])
command("JumpToChapterCommand", "050019", [("drama_id", "drama_id"), ("episode_id", "episode_id"),
                                           ("chapter_id", "chapter_id"), ("save_slot", "save_slot")])
record("JumpToChapterRequest", "array",
       positions(("jump_to_chapter", REC("JumpToChapterCommand")), ("status_query", REC("UserStatusQuery")),
                 ("save_slots_query", REC("EpisodeSavesQuery")), ("nicknames_query", REC("NicknameListQuery"))),
       ctor={"jump_to_chapter": NEW, "status_query": NEW, "save_slots_query": NEW, "nicknames_query": NEW})
record("JumpToChapterResult", "map", [("050001", "user_status", REC("UserStatus")),
                                      ("050005", "save_slots", LIST("SavedProgress"))])

# ---- Shop product ("060003"), store receipts ("060005", "060006") and their completion ("060008")
command("ShopProductCommand", "060003", [("shop_product_id", "shop_product_id")])
record("ShopProductRequest", "array",
       positions(("command", REC("ShopProductCommand")), ("user_status", REC("UserStatusQuery"))),
       ctor={"command": NEW, "user_status": NEW})
record("ShopProductResult", "map", [("050001", "user_status", REC("UserStatus"))])
for stem, code in (("StoreReceipt", "060005"), ("PurchaseReceipt", "060006")):
    command(stem + "Command", code, [("receipt", "receipt"), ("currency_code", "currency_code"),
                                     ("localized_price", "localized_price")])
    record(stem + "Request", "array",
           positions(("purchase", REC(stem + "Command")), ("user_status", REC("UserStatusQuery"))),
           ctor={"purchase": NEW, "user_status": NEW})
    record(stem + "Result", "map", [(code, "transaction_ids", TEXTS), ("050001", "user_status", REC("UserStatus"))])
record("PurchaseCompleteCommand", "map", [("id", "id", TEXT, "fixed"), ("transaction_ids", "transaction_ids", TEXTS)],
       ctor={"id": "060008"})
record("PurchaseCompleteRequest", "array", positions(("command", REC("PurchaseCompleteCommand"))),
       ctor={"command": NEW})
record("PurchaseCompleteResult", "map", [])

# ---- Interface texts ("070002")
command("I18NQuery", "070002", [("language_id", "language_id")])
record("I18NRequest", "array", positions(("i18nQuery", REC("I18NQuery"))), ctor={"i18nQuery": NEW})
record("I18NEntry", "array", positions(("textKey", TEXT), ("text", TEXT)))
record("I18NTextSet", "map", [("language_id", "language_id", I32), ("version", "version", TEXT),
                              ("i18n", "i18n", LIST("I18NEntry"))])
record("I18NResponse", "map", [("070002", "textSet", REC("I18NTextSet"))])

# ---- AI chat ("090001"): drama, type and affection travel as integers
record("AIChatCommand", "map", [("id", "id", TEXT, "fixed"), ("drama_id", "drama_id", I32),
                                ("conversation_id", "conversation_id", TEXT), ("command_id", "command_id", TEXT),
                                ("profile_id", "profile_id", TEXT), ("type", "type", I32),
                                ("affection", "affection", I32), ("message", "message", TEXT)],
       ctor={"id": "090001"})
record("AIChatRequest", "array", positions(("chat", REC("AIChatCommand"))), ctor={"chat": NEW})
record("AIChatReply", "map", [("conversation_id", "conversation_id", TEXT), ("message", "message", TEXT),
                              ("emotion", "emotion", TEXT), ("yesNo", "yesNo", BOOL),
                              ("finished", "finished", BOOL)])
record("AIChatResult", "map", [("090001", "chat", REC("AIChatReply"))])


# ---- MessagePack values with repeated keys and single floats

class Pairs(list):
    """A map given as its (key, value) pairs, so a key can occur twice."""


class F32(float):
    """A float sent in 32 bits."""


class F64(float):
    """A float sent in 64 bits."""


def pack(v):
    if isinstance(v, F32):
        return b"\xca" + struct.pack(">f", v)
    if isinstance(v, F64):
        return b"\xcb" + struct.pack(">d", v)
    if isinstance(v, dict):
        v = Pairs(v.items())
    if isinstance(v, Pairs):
        out = msgpack.Packer().pack_map_header(len(v))
        return out + b"".join(pack(k) + pack(x) for k, x in v)
    if isinstance(v, list):
        return msgpack.Packer().pack_array_header(len(v)) + b"".join(pack(x) for x in v)
    return msgpack.packb(v, use_bin_type=True)


def json_text(v):
    """json.dumps of a value, also of a map whose key occurs twice."""
    if isinstance(v, dict):
        v = Pairs(v.items())
    if isinstance(v, Pairs):
        items = [json.dumps({k: 0}, separators=(",", ":"), ensure_ascii=False)[1:-3] + ":" + json_text(x)
                 for k, x in v]
        return "{" + ",".join(items) + "}"
    if isinstance(v, list):
        return "[" + ",".join(json_text(x) for x in v) + "]"
    return json.dumps(v, separators=(",", ":"), ensure_ascii=False)


# ---- What the decoder makes of a value: our reading rules

FORMATS = {0xc0: "nil", 0xc1: "(never used)", 0xc2: "false", 0xc3: "true", 0xc4: "bin 8", 0xc5: "bin 16",
           0xc6: "bin 32", 0xc7: "ext 8", 0xc8: "ext 16", 0xc9: "ext 32", 0xca: "float 32", 0xcb: "float 64",
           0xcc: "uint 8", 0xcd: "uint 16", 0xce: "uint 32", 0xcf: "uint 64", 0xd0: "int 8", 0xd1: "int 16",
           0xd2: "int 32", 0xd3: "int 64", 0xd4: "fixext 1", 0xd5: "fixext 2", 0xd6: "fixext 4",
           0xd7: "fixext 8", 0xd8: "fixext 16", 0xd9: "str 8", 0xda: "str 16", 0xdb: "str 32",
           0xdc: "array 16", 0xdd: "array 32", 0xde: "map 16", 0xdf: "map 32"}


def format_name(code):
    if code <= 0x7f:
        return "positive fixint"
    if code <= 0x8f:
        return "fixmap"
    if code <= 0x9f:
        return "fixarray"
    if code <= 0xbf:
        return "fixstr"
    if code >= 0xe0:
        return "negative fixint"
    return FORMATS[code]


class Refused(Exception):
    pass


def invalid(v):
    code = pack(v)[0]
    return Refused("code is invalid. code:%d format:%s" % (code, format_name(code)))


def is_map(v):
    return isinstance(v, (dict, Pairs))


def pairs_of(v):
    return list(v.items()) if isinstance(v, dict) else list(v)


def read(kind, v):
    if kind in (I32, ENUM):
        if isinstance(v, bool) or not isinstance(v, (int, float)):
            raise invalid(v)
        if isinstance(v, float):
            if not math.isfinite(v) or not -2**31 <= math.trunc(v) < 2**31:
                raise Refused("the peer makes no such float")
            return math.trunc(v)
        if v >= 2**31 or v < -2**31:
            raise Refused("the peer makes no such integer")
        return v
    if kind == BOOL:
        if not isinstance(v, bool):
            raise Refused("code is invalid.")
        return v
    if kind == TEXT:
        if v is None or isinstance(v, str):
            return v
        raise invalid(v)
    if v is None:
        return None
    if kind in (TEXTS, COUNTMAPS) or kind[0] == "list":
        if not isinstance(v, list):
            raise invalid(v)
        element = TEXT if kind == TEXTS else COUNTMAP if kind == COUNTMAPS else REC(kind[1])
        return [read(element, x) for x in v]
    if kind in (TEXTMAP, COUNTMAP):
        if v == []:
            return {}  # the one byte 90 reads as an empty map
        if not is_map(v):
            raise invalid(v)
        out = {}
        for k, x in pairs_of(v):
            if k is None:
                raise Refused("A map key cannot be nil.")
            if not isinstance(k, str):
                raise invalid(k)
            value = read(TEXT if kind == TEXTMAP else I32, x)
            if k in out:
                raise Refused("An item with the same key has already been added. Key: " + k)
            out[k] = value
        return out
    return read_record(RECORDS[kind[1]], v)


def zero(kind):
    return 0 if kind in (I32, ENUM) else False if kind == BOOL else None


def constructed(rec):
    out = {}
    for member, kind in [(e[1], e[2]) for e in rec.entries] + rec.extra:
        value = rec.ctor.get(member, zero(kind))
        out[member] = constructed(RECORDS[kind[1]]) if value is NEW else value
    return out


def read_record(rec, v):
    if v is None:
        return None
    out = {}
    for member, kind in [(e[1], e[2]) for e in rec.entries] + rec.extra:
        out[member] = zero(kind)
    for member, kind in rec.extra:
        value = rec.ctor.get(member, zero(kind))
        out[member] = constructed(RECORDS[kind[1]]) if value is NEW else value
    for _, member, kind, fixed in rec.entries:
        if fixed:
            out[member] = rec.ctor[member]

    def take(entry, value):
        _, member, kind, fixed = entry
        got = read(kind, value)
        if not fixed:
            out[member] = got

    if rec.form == "map":
        if v == []:
            return out
        if not is_map(v):
            raise invalid(v)
        by_key = {e[0]: e for e in rec.entries}
        for k, x in pairs_of(v):
            if isinstance(k, str) and k in by_key:
                take(by_key[k], x)
            elif k is not None and not isinstance(k, str):
                raise invalid(k)
    else:
        if not isinstance(v, list):
            raise invalid(v)
        by_position = {e[0]: e for e in rec.entries}
        for i, x in enumerate(v):
            if i in by_position:
                take(by_position[i], x)
    return out


# ---- Writing members back: our writing rules

def write(kind, value):
    if kind in (I32, ENUM, BOOL, TEXT, TEXTS, TEXTMAP, COUNTMAP) or value is None:
        return value
    if kind == COUNTMAPS:
        return list(value)
    if kind[0] == "list":
        return [write(REC(kind[1]), x) for x in value]
    return write_record(RECORDS[kind[1]], value)


def write_record(rec, members):
    if members is None:
        return None
    if rec.form == "map":
        return Pairs((k, write(kind, members[m])) for k, m, kind, _ in rec.entries)
    out = [None] * rec.width()
    for p, m, kind, _ in rec.entries:
        out[p] = write(kind, members[m])
    return out


# ---- Values

INTS = [0, 1, 7, 127, 128, 200, 255, 256, 300, 65535, 65536, 2**31 - 1, -1, -32, -33, -128, -129, -32768,
        -32769, -2**31]
TEXTS_SEEN = [None, "", "a", "drama_id", "\u00e9\u4e2d\U0001f600", "x" * 31, "y" * 32, "z" * 300, "tab\tquote\"\n"]


def sample(kind, rng, depth):
    if kind == I32:
        return rng.choice(INTS)
    if kind == ENUM:
        return rng.choice([0, 1, 2, 3, 4, 7, -1])
    if kind == BOOL:
        return rng.random() < 0.5
    if kind == TEXT:
        return rng.choice(TEXTS_SEEN)
    if kind == TEXTS:
        return rng.choice([None, [], [rng.choice(TEXTS_SEEN) for _ in range(rng.randrange(1, 4))]])
    if kind == TEXTMAP:
        return rng.choice([None, {}, {"k%d" % i: rng.choice(TEXTS_SEEN) for i in range(rng.randrange(1, 4))}])
    if kind == COUNTMAP:
        return rng.choice([None, {}, {"n%d" % i: rng.choice(INTS) for i in range(rng.randrange(1, 4))}])
    if kind == COUNTMAPS:
        return [sample(COUNTMAP, rng, depth) for _ in range(rng.randrange(0, 3))]
    if kind[0] == "list":
        if depth > 2:
            return rng.choice([None, []])
        return [None if rng.random() < 0.15 else sample_record(RECORDS[kind[1]], rng, depth + 1)
                for _ in range(rng.randrange(0, 3))]
    if depth > 2:
        return None
    return sample_record(RECORDS[kind[1]], rng, depth + 1)


def sample_record(rec, rng, depth):
    """A wire value holding a value for every entry."""
    values = [(e, sample(e[2], rng, depth)) for e in rec.entries]
    for i, (e, x) in enumerate(values):
        if e[3]:  # a fixed code: any text, our decoder keeps its own
            values[i] = (e, rng.choice(["999999", None, rec.ctor[e[1]]]))
    if rec.form == "map":
        return Pairs((e[0], x) for e, x in values)
    out = [None] * rec.width()
    for e, x in values:
        out[e[0]] = x
    return out


def first_entry(rec, test):
    for e in rec.entries:
        if test(e):
            return e
    return None


def replace(rec, wire, entry, value):
    if rec.form == "map":
        return Pairs((k, value if k == entry[0] else x) for k, x in wire)
    out = list(wire)
    out[entry[0]] = value
    return out


def variants(rec, rng):
    yield "constructed", write_record(rec, constructed(rec)), True
    yield "filled", sample_record(rec, rng, 0), False
    yield "filled again", sample_record(rec, rng, 0), False
    wire = sample_record(rec, rng, 0)
    if rec.form == "map":
        shuffled = Pairs(wire)
        rng.shuffle(shuffled)
        yield "shuffled keys", shuffled, False
        yield "missing keys", Pairs(p for i, p in enumerate(wire) if i % 2), False
        yield "empty map", Pairs(), False
        yield "empty array as empty map", [], False
        yield "unknown keys holding maps and arrays", Pairs(
            [("unknown", {"a": [1, {"b": None}], "c": "d"})] + list(wire) +
            [("Unknown", [[], {}, [1, 2, 3]]), (rec.entries[0][0] + "x" if rec.entries else "x", 1)]), False
        yield "nil key is skipped", Pairs([(None, {"z": 1})] + list(wire)), False
        if wire:
            k, x = wire[0]
            yield "repeated key keeps the later value", Pairs([(k, sample(rec.entries[0][2], rng, 3))] +
                                                              list(wire)), False
        yield "non-empty array for a map record", [1], False
    else:
        yield "short array", wire[:len(wire) // 2], False
        yield "empty array", [], False
        yield "long array", wire + [{"extra": [1, 2]}, "x", None], False
        yield "map for an array record", {}, False
    i32 = first_entry(rec, lambda e: e[2] == I32)
    if i32:
        yield "float 64 under an int32", replace(rec, wire, i32, F64(-7.75)), False
        yield "float 32 under an int32", replace(rec, wire, i32, F32(2.5)), False
        yield "text for an int32", replace(rec, wire, i32, "5"), False
    fixed = first_entry(rec, lambda e: e[3])
    if fixed:
        yield "integer under a fixed id", replace(rec, wire, fixed, 5), False
    listed = first_entry(rec, lambda e: e[2] in (TEXTS, COUNTMAPS) or e[2][0] == "list")
    if listed:
        yield "map for a list", replace(rec, wire, listed, {}), False
    flag = first_entry(rec, lambda e: e[2] == BOOL)
    if flag:
        yield "nil for a bool", replace(rec, wire, flag, None), False
    text = first_entry(rec, lambda e: e[2] == TEXT)
    if text:
        yield "integer for a text", replace(rec, wire, text, 300), False
    nested = first_entry(rec, lambda e: e[2][0] == "rec")
    if nested:
        yield "text for a record", replace(rec, wire, nested, "r"), False
    mapped = first_entry(rec, lambda e: e[2] in (TEXTMAP, COUNTMAP))
    if mapped:
        yield "repeated key in a text map", replace(rec, wire, mapped, Pairs([("a", None), ("a", None)])), False
        yield "nil key in a text map", replace(rec, wire, mapped, Pairs([(None, None)])), False


def emit(rec, case, wire, made):
    line = {"record": PREFIX + rec.name, "case": case, "hex": pack(wire).hex(), "json": json_text(wire)}
    if made:
        line["constructed"] = True
    try:
        members = read_record(rec, wire)
        line["members"] = members
        line["canonical"] = pack(write_record(rec, members)).hex()
    except Refused as e:
        line["error"] = str(e)
    sys.stdout.write(json.dumps(line, ensure_ascii=False) + "\n")


def story_reports():
    """The story report as its setters must build it: an ordered dict of the fixed entries, then the values
    whose keys it lacks, in their order; sixteen entries or more take the map 16 header."""
    cases = [(3, 12, 2, "x", []), (3, 12, 2, "x", [("n", 7)]), (-1, 0, 2147483647, "", [("drama_id", 9), ("id", 5)]),
             (3, 12, 2, "x", [("v%d" % i, i * 1000 - 5) for i in range(11)]),
             (1, 2, 3, "\u00e9\u4e2d", [("a", 1), ("b", -2), ("a", 3)])]
    for drama, episode, chapter, desc, values in cases:
        command = collections.OrderedDict([("id", "011003"), ("drama_id", str(drama)), ("episode_id", str(episode)),
                                           ("chapter_id", str(chapter)), ("desc", desc)])
        for key, value in values:
            if key not in command:
                command[key] = str(value)
        line = {"check": "story report", "drama": drama, "episode": episode, "chapter": chapter, "desc": desc,
                "values": [[k, v] for k, v in values], "hex": pack([command]).hex()}
        sys.stdout.write(json.dumps(line, ensure_ascii=False) + "\n")


def prices():
    """Store prices as decimal's own "f" format writes them."""
    for text in ["0.00", "0.00001", "1.50", "160", "-4.99", "4.99", "12345678901234567890123456789",
                 "1234567890.1234567890123456789", "-0.0000000000000000000000000001", "99999999999999999999999999999"]:
        d = decimal.Decimal(text)
        sign, digits, exponent = d.as_tuple()
        coefficient = int("".join(map(str, digits)))
        line = {"check": "price", "negative": bool(sign), "coefficient": str(coefficient), "scale": -exponent,
                "text": format(d, "f")}
        sys.stdout.write(json.dumps(line) + "\n")


def main():
    for name in sorted(RECORDS):
        rec = RECORDS[name]
        rng = random.Random(zlib.crc32(name.encode()))
        for case, wire, made in variants(rec, rng):
            emit(rec, case, wire, made)
    story_reports()
    prices()


if __name__ == "__main__":
    main()
