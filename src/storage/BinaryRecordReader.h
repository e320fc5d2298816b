#pragma once

// Loads one packed data file through a resource provider's buffer load, decodes it as a T and hands the
// result on: the generic reader under the chapter and scene-description loaders.

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "storage/DataLoader.h"

namespace player {

// A provider's answer: the bytes or none, how many leading bytes are content (a lent buffer may be longer),
// and an action that releases the buffer, or none.
using DataBufferCallback =
    std::function<void(const platform::Bytes* data, size_t size, const std::function<void()>& release)>;
// A provider's buffer load: calls the callback exactly once, perhaps before it returns.
using LoadDataFunction = std::function<void(const std::string& path, DataBufferCallback callback)>;

class BinaryRecordReader {
public:
    using TypeFactory = std::function<std::shared_ptr<Record>(const std::string& typeName)>;

    // Reads `path` through `loadData` and calls `onResult` exactly once with the decoded value, or with
    // nothing when there is no provider, no file, or the file is not a T. The reader's messages are dropped;
    // a file so damaged that decoding fails, whatever is thrown (a type factory may throw anything), is
    // logged, its buffer still released and the result nothing.
    template <class T>
    static void ReadBin(const LoadDataFunction& loadData, const std::string& path,
                        std::function<void(DataLoader::Result<T>)> onResult, TypeFactory typeFactory = {}) {
        auto options = std::make_shared<ReadOptions>();
        options->createInstance = std::move(typeFactory);
        options->onError = IgnoreErrors();
        auto done = std::make_shared<bool>(false);
        DataBufferCallback complete = [path, options, done, onResult = std::move(onResult)](
                                          const platform::Bytes* data, size_t size,
                                          const std::function<void()>& release) {
            if (*done) return;  // a provider that answers twice is heard once
            *done = true;
            DataLoader::Result<T> result{};
            try {
                if (data) result = DataLoader::Deserialize<T>(ByteView(data->data(), std::min(size, data->size())),
                                                             *options);
            } catch (...) {
                result = DataLoader::Result<T>{};
                platform::Log::Error("Unable to read " + path + ": " + Describe(std::current_exception()));
            }
            // The buffer goes back before the result is handed on; the result does not refer to it.
            if (release) {
                try {
                    release();
                } catch (...) {
                    platform::Log::Error("Unable to release " + path + ": " + Describe(std::current_exception()));
                }
            }
            onResult(std::move(result));
        };
        if (!loadData || path.empty()) {
            complete(nullptr, 0, {});
            return;
        }
        loadData(path, std::move(complete));
    }

private:
    static std::string Describe(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return "an unknown failure";
        }
    }

    // One shared callback that drops the reader's messages.
    static const std::function<void(const std::string&)>& IgnoreErrors() {
        static const std::function<void(const std::string&)> ignore = [](const std::string&) {};
        return ignore;
    }
};

}  // namespace player
