"""The server operations as a peer describes them: for each operation, parameter sets, the request the
server must see for them (an array of command maps, keys in order, each number as text or as an integer as
the operation lists it) and an answer as the operation describes it.

Prints one JSON object per line:
  {"operation": the facade name, "case": ..., "params": the parameters,
   "request": hex of the request, "request_json": json.dumps of it,
   "answer": hex of the answer (with an unknown code added and one listed result left out),
   "answer_json": json.dumps of it, "results": {code: hex of that result as it must read back}}
"""

import json
import struct
import sys

import msgpack


def pack(value):
    return msgpack.packb(value, use_bin_type=True).hex()


def text(number):
    return str(number)


def volume_text(value):
    """A 32-bit float as the shortest text that reads back to it: 1.0 gives "1", 0.75 gives "0.75"."""
    (single,) = struct.unpack(">f", struct.pack(">f", value))
    for digits in range(1, 10):
        candidate = "%.*g" % (digits, single)
        if struct.unpack(">f", struct.pack(">f", float(candidate)))[0] == single:
            return candidate
    raise ValueError(value)


def command(code, **keys):
    out = {"id": code}
    out.update(keys)
    return out


def status_command():
    return command("050001", **{"011002": None})


def drama_command(code, drama):
    return command(code, drama_id=text(drama))


def position(code, p):
    return command(code, drama_id=text(p["drama_id"]), episode_id=text(p["episode_id"]),
                   chapter_id=text(p["chapter_id"]), save_slot=text(p["save_slot"]))


# ---- Results as the operations describe them, every key in its order

def user_status(seed):
    return {"point": 100 + seed, "ticket": 3, "ruby": 250, "lang": 1, "free_ticket_time_stamp": 1700000000,
            "video_bonus_time_stamp": 0, "email": None, "identifier": "user-%d" % seed}


def saved_progress(drama, episode):
    return {"drama_id": drama, "episode_id": episode, "story_id": 1, "language_id": 1, "chapter_id": 2,
            "command_id": 9, "save_slot": 1, "point": 1, "last_played_at": "2024-01-01 00:00:00", "serial": 3,
            "version": "1", "data": json.dumps({"chapterId": "c2"})}


def nickname(drama):
    return {"drama_id": drama, "nickname": "Ann", "version": None}


def local_product(drama):
    return [5, "item_5", 0, drama, 12, 2, 30, 0, 1]


def episode_info(episode):
    return {"episode_id": episode, "key": "ep%d" % episode, "title": "Episode", "desc": None, "story_id": 1,
            "episode_type": 0, "chapter_num": 12, "drama_id": 12}


def manifest_ref():
    return {"drama_id": 12, "url": "https://cdn.example.com/m.xml", "hash": "h1", "key": "", "version": "1",
            "serial": 3}


def drama_info():
    return {"drama_id": 12, "version": "1.0", "serial": 3, "title": "Title", "package_name": "com.example.story",
            "comment": None, "desc": "d", "drama_type_id": 1, "sex": 2,
            "episode_list": [episode_info(40), episode_info(41)], "manifest_list": [manifest_ref()]}


def language_info(number, title):
    return {"id": number, "title": title, "version": "3", "iso": "en"}


def exchange_offer():
    return {"asset_id": 1, "asset_group_id": 3, "asset_num": 5, "ex_asset_group_id": 2, "ex_asset_num": 50,
            "title": "Five tickets", "desc": None}


def bool_result(code):
    return code in ("050011", "050018")


# ---- The operations

OPERATIONS = []


def operation(name, cases, answer, no_body=False):
    OPERATIONS.append((name, cases, answer, no_body))


def login_request(p, analytics):
    return [command("010001", account_id=p["account_id"]),
            command("020001", package_name=p["package_name"]),
            command("010004"),
            command("010006", version=p["constants_version"]),
            status_command(),
            command("013003"),
            command("070001", app_type_id=text(p["app_type"])),
            command("060001"),
            command("060002"),
            command("010005", package_name=p["package_name"]),
            command("010007"),
            command("010008"),
            None if analytics is None else command("011002", json=analytics)]


LOGIN = {"account_id": "u1", "package_name": "com.example.story", "referrer": "ref", "constants_version": "0",
         "device_name": "Pixel", "country_code": "JP", "app_type": 1}
operation("SendLogin",
          [("without analytics", dict(LOGIN, analytics=None), login_request(LOGIN, None)),
           ("with analytics", dict(LOGIN, analytics='{"list":[]}'), login_request(LOGIN, '{"list":[]}'))],
          {"010001": {"bonus": {"ticket": 1, "ruby": 300}, "isNewUser": True},
           "010004": {"dramas": [{"url": "u", "image": "i", "package_name": "p", "weight": 3, "at": ["menu"]}]},
           "020004": {"drama_group": [{"name": "g", "type": 1, "banner_list": [{"a": 1}]}], "dmd_list": []},
           "020001": drama_info(),
           "010005": {"title": "t", "message": "m", "action_text": None, "deeplink": None,
                      "referrer": {"k": "v"}},
           "010006": {"constants_version": "7", "MAX_TICKETS": "5"},
           "013003": {"game": "slot", "badge": True, "is_available": False, "available_at": 1700003600},
           "010007": {"bonus": 200, "deeplink": "d"},
           "010008": [{"id": 7, "title_key": "T", "text_key": "X", "image_url": None, "trigger_type": "once",
                       "trigger_param": None, "action_key": None, "action_param": None}],
           "070001": [language_info(1, "English"), language_info(3, "Deutsch")],
           "060001": [],
           "060002": [exchange_offer()],
           "050001": user_status(1),
           "011002": ["e1", "e2"]})

operation("SendAppUrl", [("app.test", {"package_name": "app.test"},
                          [command("010003", package_name="app.test")])],
          {"010003": {"url": "https://store.example.com/app.test"}})


def story_report(p):
    entries = {"id": "011003", "drama_id": text(p["drama_id"]), "episode_id": text(p["episode_id"]),
               "chapter_id": text(p["chapter_id"]), "desc": p["desc"]}
    for key, value in p["values"]:
        if key not in entries:  # a key the report holds keeps its value
            entries[key] = text(value)
    return [entries]


REPORT = {"drama_id": 12, "episode_id": 40, "chapter_id": 2, "desc": "stuck",
          "values": [["tries", 3], ["drama_id", 99], ["id", 5], ["depth", -1]]}
operation("SendStoryReport", [("a key that is present stays", REPORT, story_report(REPORT))], {})

operation("SendRequestErrorReport",
          [("a refused request", {"request": "[1]", "response": "X_RESPONSE_STATUS: ServerError"},
            [command("011004", request="[1]", response="X_RESPONSE_STATUS: ServerError")])], {}, no_body=True)
operation("SendConditionReport",
          [("x, y and an empty trace", {"condition": "x", "type": "y", "trace": ""},
            [command("011005", condition="x", type="y", trace="")])], {}, no_body=True)


def save_request(p):
    point = p["progress"]
    return [command("050004", drama_id=text(point["drama_id"]), episode_id=text(point["episode_id"]),
                    story_id=text(point["story_id"]), chapter_id=text(point["chapter_id"]),
                    command_id=text(point["command_id"]), point=text(point["chapter_id"] - 1),
                    save_slot=text(point["save_slot"]), data=point["data"]),
            command("050015", drama_id=text(point["drama_id"]), nickname=p["nickname"]),
            command("011006", drama_id=text(point["drama_id"]), episode_id=text(point["episode_id"]),
                    chapter_id=text(point["chapter_id"]), systemvol=volume_text(p["system_volume"]),
                    appvol=volume_text(p["app_volume"]))]


def progress_point(chapter):
    return {"drama_id": 12, "episode_id": 40, "story_id": 2, "chapter_id": chapter, "command_id": 8, "save_slot": 1,
            "data": '{"nickName":"Ann"}'}


SAVES = [("chapter 5", {"progress": progress_point(5), "nickname": "Ann", "system_volume": 1.0, "app_volume": 1.0}),
         ("chapter 1", {"progress": progress_point(1), "nickname": "Ann", "system_volume": 1.0, "app_volume": 1.0}),
         ("a system volume of 0.75",
          {"progress": progress_point(3), "nickname": "", "system_volume": 0.75, "app_volume": 1.0})]
operation("SendSaveProgress", [(case, p, save_request(p)) for case, p in SAVES], {})

operation("SendCommand012001", [("as constructed", {}, [command("012001")])], {})
operation("SendCall012002", [("as constructed", {}, [command("012002"), status_command()])],
          {"050001": user_status(2)})
operation("SendAsset", [("asset 7, three of them", {"asset_id": 7, "asset_num": 3},
                         [command("012003", asset_id="7", asset_num="3"), status_command()])],
          {"050001": user_status(3)})
operation("SendStringList", [("as constructed", {}, [command("012004")])], {"012004": ["a", None, "c"]})
operation("SendJackpotStart", [("as constructed", {}, [command("013001"), status_command()])],
          {"013001": {"point": 100, "prize": 5, "ad": 1, "adnetwork": None, "is_available": False,
                      "available_at": 1700000000},
           "050001": user_status(4)})
operation("SendMinigameAdBonus", [("as constructed", {}, [command("013002"), status_command()])],
          {"013002": {"point": 150}, "050001": user_status(5)})
operation("SendDramaInfo", [("drama 12, as text", {"drama_id": 12}, [command("020001", drama_id="12")])],
          {"020001": drama_info()})
operation("SendResourceList",
          [("drama 12, as an integer", {"drama_id": 12, "package_name": "p", "hash_list": ["a", "b"]},
            [command("020002", drama_id=12, package_name="p", hash_list=["a", "b"])])],
          {"020002": [["https://cdn.example.com/a", None, "a", "", 300], ["https://cdn.example.com/b", "x", "b",
                                                                          "k", 7]]})
operation("SendDramaKeyword", [("a keyword", {"keyword": "love"}, [command("020005", keyword="love")])],
          [{"drama_id": 1, "title": "t", "comment": None, "new_flg": 1, "package_name": "p"}])
operation("SendManifestList", [("drama 12, serial 3", {"drama_id": 12, "serial": 3},
                                [command("020007", drama_id="12", serial="3")])],
          {"020007": [manifest_ref()]})
operation("SendUserStatus",
          [("without analytics", {"analytics": None}, [status_command(), None]),
           ("with analytics", {"analytics": '{"list":[1]}'},
            [status_command(), command("011002", json='{"list":[1]}')])],
          {"050001": user_status(6)})

CHAPTER = {"drama_id": 12, "episode_id": 40, "chapter_id": 1, "save_slot": 1}
operation("SendGameProgress",
          [("drama 12, episode 40, chapter 1", CHAPTER,
            [position("050008", CHAPTER), status_command(), command("080001", drama_id="12", episode_id="0"),
             drama_command("050005", 12), drama_command("050014", 12)])],
          {"050001": user_status(7), "050005": [saved_progress(12, 40)], "050014": [nickname(12)],
           "080001": [local_product(12)], "040002": {"available": True, "ruby": 10, "day": 2, "next_ts": 0}})


def end_chapter_request(point):
    return [command("050017", drama_id=text(point["drama_id"]), episode_id=text(point["episode_id"]),
                    chapter_id=text(point["chapter_id"])),
            command("050004", drama_id=text(point["drama_id"]), episode_id=text(point["episode_id"]),
                    story_id=text(point["story_id"]), chapter_id=text(point["chapter_id"]),
                    command_id=text(point["command_id"]), point=text(point["chapter_id"] - 1),
                    save_slot=text(point["save_slot"]), data=point["data"]),
            status_command()]


operation("SendEndChapter", [("chapter 5", progress_point(5), end_chapter_request(progress_point(5)))],
          {"050001": user_status(8), "050017": {"bonus": {"ticket": 0, "ruby": 5}}})
operation("SendProgressReset",
          [("drama 12, episode 0, slot 1", {"drama_id": 12, "episode_id": 0, "save_slot": 1},
            [command("050006", drama_id="12", episode_id="0", save_slot="1")])], {})
operation("SendSetLanguage", [("language 3", {"language_id": 3},
                               [command("050007", language_id="3"), status_command()])],
          {"050001": user_status(9)})
operation("SendLoadProgress",
          [("drama 12, episode 40, chapter 3", dict(CHAPTER, chapter_id=3),
            [position("050008", dict(CHAPTER, chapter_id=3)), status_command(), drama_command("050005", 12),
             drama_command("050014", 12)])],
          {"050001": user_status(10), "050005": [saved_progress(12, 40)]})
operation("SendRestartChapter",
          [("drama 12, episode 345, chapter 2", {"drama_id": 12, "episode_id": 345, "chapter_id": 2, "save_slot": 1},
            [position("050009", {"drama_id": 12, "episode_id": 345, "chapter_id": 2, "save_slot": 1}),
             status_command(), drama_command("050005", 12), drama_command("050014", 12)])],
          {"050001": user_status(11), "050005": []})
operation("SendTicketRefill", [("as constructed", {}, [command("050011"), status_command()])],
          {"050011": True, "050001": user_status(12)})
operation("SendVideoBonus", [("as constructed", {}, [command("050018"), status_command()])],
          {"050018": False, "050001": user_status(13)})
JUMP = {"drama_id": 3, "episode_id": 12, "chapter_id": 2, "save_slot": 1}
operation("SendJumpToChapter",
          [("drama 3, episode 12, chapter 2", JUMP,
            [position("050019", JUMP), status_command(), command("050005", drama_id="3", episode_id="12"),
             drama_command("050014", 3)])],
          {"050001": user_status(14), "050005": [saved_progress(3, 12), saved_progress(3, 12)]})
operation("SendShopCatalog", [("as constructed", {}, [command("060001"), command("060002")])],
          {"060001": [], "060002": [exchange_offer(), exchange_offer()]})
operation("SendShopProduct", [("product 15", {"shop_product_id": 15},
                               [command("060003", shop_product_id="15"), status_command()])],
          {"050001": user_status(15)})
operation("SendExchange",
          [("offer 1", {"asset_id": 1, "asset_num": 5, "exchange_asset_group_id": 2, "exchange_asset_num": 50},
            [command("060004", asset_id="1", asset_num="5", exchange_asset_group_id="2", exchange_asset_num="50"),
             status_command()])],
          {"050001": user_status(16)})


def receipt_case(code, price, scale):
    digits = str(price)
    params = {"receipt": "store-receipt", "currency_code": "EUR", "coefficient": digits, "scale": scale,
              "negative": False}
    shown = digits.rjust(scale + 1, "0")
    price_text = shown if scale == 0 else shown[:-scale] + "." + shown[-scale:]
    return params, [command(code, receipt="store-receipt", currency_code="EUR", localized_price=price_text),
                    status_command()]


for name, code in (("SendStoreReceipt", "060005"), ("SendPurchaseReceipt", "060006")):
    operation(name, [("4.99 EUR",) + receipt_case(code, 499, 2), ("160 EUR",) + receipt_case(code, 160, 0),
                     ("0.00001 EUR",) + receipt_case(code, 1, 5)],
              {code: ["t1", "t2"], "050001": user_status(17)})
operation("SendPurchaseComplete", [("two transactions", {"transaction_ids": ["t1", "t2"]},
                                    [command("060008", transaction_ids=["t1", "t2"])])], {}, no_body=True)
operation("SendLanguageList", [("app type 1", {"package_name": "com.example.story", "app_type": 1},
                                [command("070001", app_type_id="1")])],
          {"070001": [language_info(1, "English"), language_info(2, "Japanese")]})
operation("SendI18N", [("language 3", {"language_id": 3}, [command("070002", language_id="3")])],
          {"070002": {"language_id": 3, "version": "5", "i18n": [["BUTTON_OK", "OK"], ["TITLE", "A\\nB"]]}})
PURCHASE = {"product_key": "item_5", "product_num": 1, "drama_id": 12, "episode_id": 3, "chapter_id": 2}
operation("SendLocalPurchase",
          [("one of item_5", PURCHASE,
            [command("080002", product_key="item_5", drama_id="12", episode_id="3", chapter_id="2", product_num="1"),
             command("080001", drama_id="12", episode_id="3"), status_command()])],
          {"050001": user_status(18), "080001": [local_product(12)]})
CHAT = {"drama_id": -1, "conversation_id": "0123abcd", "command_id": "cmd", "profile_id": "p", "type": 2,
        "affection": 200, "message": "hello"}
operation("SendAIChat",
          [("drama, type and affection as integers", CHAT,
            [command("090001", drama_id=-1, conversation_id="0123abcd", command_id="cmd", profile_id="p", type=2,
                     affection=200, message="hello")])],
          {"090001": {"conversation_id": "0123abcd", "message": "Hi [MC]", "emotion": "smile", "yesNo": True,
                      "finished": False}})


def dumps(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def main():
    for name, cases, answer, no_body in OPERATIONS:
        for case, params, request in cases:
            line = {"operation": name, "case": case, "params": params, "request": pack(request),
                    "request_json": dumps(request), "no_body": no_body}
            if isinstance(answer, dict):
                results = {code: pack(value) for code, value in answer.items()}
                given = dict(answer)
                if given:  # one listed result left out: it reads back as absent (false for a flag)
                    left_out = next(iter(given))
                    del given[left_out]
                    results[left_out] = "c2" if bool_result(left_out) else "c0"
                given["999999"] = {"unknown": [1, {"nested": None}]}
                line.update(answer=pack(given), answer_json=dumps(given), results=results)
            else:  # an answer of another shape, skipped whole
                line.update(answer=pack(answer), answer_json=dumps(answer), results={})
            sys.stdout.write(json.dumps(line, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
