// The story's shop on the server side: the currency products of server.json ("shop_products") for the
// "060001" list, and the store purchases. A receipt ("060006") is taken only with a signature that the
// store made with the server's store key over the receipt's payload, for a product of the list; each store
// transaction credits its product once. The same player sending the same receipt again (an answer that
// got lost) gets the same transaction back and nothing more; another player's receipt is refused. The
// acknowledgement ("060008") closes the player's transactions.
//
// server.json:
//   "shop_products": [{"id": 1, "asset_group_id": 2, "title": "A handful of rubies", "desc": "",
//                      "store_product_id": "sample.rubies.10", "price": "0.99", "amount": 10, "bonus": 0,
//                      "hot_deal": false}]
// A receipt, as the stand-in store writes it: {"store": "fake", "payload": "<JSON text with
// "transaction_id" and "product_id">", "signature": "<hex HMAC-SHA256 of the payload under the key>"}.

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

#include "StoryWorld.h"

namespace storyserver {

namespace {

using json = nlohmann::json;

json Member(const json& object, const char* key, json fallback = nullptr) {
    if (object.is_object() && object.contains(key)) return object[key];
    return fallback;
}

std::string HexHmac(const std::string& key, const std::string& payload) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(payload.data()),
         payload.size(), digest, &size);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The verified purchase of a receipt: its transaction and product. Throws for anything the store did not
// sign with this key. The messages name what is wrong, never the receipt or the key.
std::pair<std::string, std::string> VerifiedPurchase(const std::string& receiptText, const std::string& key) {
    if (key.empty()) throw std::invalid_argument("this server takes no store receipts: it has no store key");
    json receipt = json::parse(receiptText, nullptr, false);
    if (!receipt.is_object() || Member(receipt, "store") != "fake") throw std::invalid_argument("not a receipt of the store");
    json payload = Member(receipt, "payload"), signature = Member(receipt, "signature");
    if (!payload.is_string() || !signature.is_string()) throw std::invalid_argument("the receipt is not signed");
    std::string expected = HexHmac(key, payload.get<std::string>());
    const std::string& given = signature.get_ref<const std::string&>();
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), expected.size()) != 0)
        throw std::invalid_argument("the receipt's signature does not hold");
    json purchase = json::parse(payload.get<std::string>(), nullptr, false);
    json transaction = Member(purchase, "transaction_id"), product = Member(purchase, "product_id");
    if (!transaction.is_string() || !product.is_string() || transaction.get<std::string>().empty())
        throw std::invalid_argument("the receipt names no purchase");
    return {transaction.get<std::string>(), product.get<std::string>()};
}

}  // namespace

void StoryWorld::InstallStore(StoryServer& server) {
    auto self = this;
    json products = Member(settings_, "shop_products", json::array());

    server.RegisterCommand("060001", [products](CommandContext&) -> std::optional<Bytes> {
        json list = json::array();
        for (const auto& p : products)
            list.push_back({Member(p, "id", 0), Member(p, "asset_group_id", 0), Member(p, "title", ""),
                            Member(p, "desc", ""), Member(p, "store_product_id", ""), Member(p, "price", ""),
                            Member(p, "amount", 0), Member(p, "bonus", 0), Member(p, "hot_deal", false)});
        return json::to_msgpack(list);
    });

    server.RegisterCommand("060006", [self, products](CommandContext& c) -> std::optional<Bytes> {
        auto [transaction, productId] = VerifiedPurchase(c.Text("receipt").value_or(""), c.server.storeKey());
        StoryState& state = self->State();
        if (auto known = state.FindTransaction(transaction)) {
            // Credited once: the same player asking again gets the same answer, anybody else nothing.
            if (known->first != c.userName) throw std::invalid_argument("the receipt belongs to another player");
            return json::to_msgpack(json::array({transaction}));
        }
        const json* product = nullptr;
        for (const auto& p : products)
            if (Member(p, "store_product_id") == productId) product = &p;
        if (!product) throw std::invalid_argument("the receipt is for no product of the shop");
        int64_t group = Member(*product, "asset_group_id", 0).get<int64_t>();
        int32_t* balance = group == 2 ? &c.user.ruby : group == 3 ? &c.user.ticket : group == 4 ? &c.user.point : nullptr;
        if (!balance) throw std::invalid_argument("the product grants no currency");
        // Texts kept with the transaction, checked as every stored text is.
        json record = {{"product", productId},
                       {"currency_code", c.StoredText("currency_code")},
                       {"price", c.StoredText("localized_price")},
                       {"acknowledged", false}};
        *balance += Member(*product, "amount", 0).get<int32_t>() + Member(*product, "bonus", 0).get<int32_t>();
        // In the command's one transaction with the balance: a credited receipt and its currency stay together.
        state.PutTransaction(c.userName, transaction, record);
        return json::to_msgpack(json::array({transaction}));
    });

    server.RegisterCommand("060008", [self](CommandContext& c) -> std::optional<Bytes> {
        for (uint32_t i = 0; c.command.type == msgpack::type::MAP && i < c.command.via.map.size; ++i) {
            const auto& kv = c.command.via.map.ptr[i];
            if (kv.key.type != msgpack::type::STR || kv.key.as<std::string>() != "transaction_ids" ||
                kv.val.type != msgpack::type::ARRAY)
                continue;
            for (uint32_t k = 0; k < kv.val.via.array.size; ++k) {
                const auto& id = kv.val.via.array.ptr[k];
                if (id.type != msgpack::type::STR) continue;
                // Only the player's own transactions; any other id changes nothing.
                self->State().Acknowledge(c.userName, id.as<std::string>());
            }
        }
        return std::nullopt;
    });
}

std::optional<json> StoryWorld::Transaction(const std::string& user, const std::string& transactionId) const {
    if (!state_) return std::nullopt;
    auto found = state_->FindTransaction(transactionId);
    if (!found || found->first != user) return std::nullopt;
    return found->second;
}

}  // namespace storyserver
