/*
 * Turns packed bytes into chapter and scene records, from bytes already in memory or from a path
 * read through the resource provider. The two load calls give BinaryRecordReader a reading
 * function and a type factory, while the two decode calls go straight to DataLoader with warnings
 * silenced. The factories map stored type names to current records. Scene results pass one more
 * type check before they are handed out, as they are read as plain records first.
 */
#include "content/ChapterLoader.h"

#include "commands/CommandDispatch.h"
#include "content/MissingCommand.h"
#include "data/Drama.h"
#include "storage/BinaryRecordReader.h"
#include "storage/resources/ResourceProvider.h"

namespace player {

namespace {

const std::function<void(const std::string&)>& IgnoreWarnings() {
    static const std::function<void(const std::string&)> ignore = [](const std::string&) {};
    return ignore;
}

// Reads through the current provider. The provider hands over bytes of its own, exactly the file's.
void LoadThroughProvider(const std::string& path, DataBufferCallback callback) {
    ResourceProvider::LoadData(path, ResourceProvider::DataCallback(
                                         [callback = std::move(callback)](std::optional<platform::Bytes> data) {
                                             // An empty file still gives a non-null pointer with
                                             // size 0; only a missing file gives null. The pointer
                                             // refers to this lambda's own parameter, so it is
                                             // good only until the callback returns.
                                             if (data)
                                                 callback(&*data, data->size(), {});
                                             else
                                                 callback(nullptr, 0, {});
                                         }));
}

// Narrows a decoded record to a scene by its run-time type; derived records pass. While no scene
// record is registered, Find gives null and everything is refused.
std::shared_ptr<Record> AsScene(std::shared_ptr<Record> record) {
    const RecordInfo* scene = RecordRegistry::Find(ChapterLoader::kScene2DDataName);
    if (!record || !scene || !record->recordInfo().IsA(*scene)) return nullptr;
    return record;
}

}  // namespace

std::shared_ptr<Record> ChapterLoader::ChapterTypeFactory(const std::string& typeName) {
    if (typeName == "Quillmark.Player.VovuvAre.Drama") return std::make_shared<Drama>();
    if (typeName == "Quillmark.Player.VovuvAre.Drama+Episode") return std::make_shared<Drama::Episode>();
    if (typeName == "Quillmark.Player.VovuvAre.Drama+Chapter") return std::make_shared<Drama::Chapter>();
    // Tested after the exact names, so a drama name can never end up as a placeholder command.
    if (typeName.starts_with(kCommandNamespacePrefix)) return std::make_shared<MissingCommand>();
    return nullptr;
}

std::shared_ptr<Record> ChapterLoader::SceneTypeFactory(const std::string& typeName) {
    if (typeName == "Quillmark.Player.VovuvAre.Scene2DData") return RecordRegistry::Create(kScene2DDataName);
    return nullptr;
}

std::shared_ptr<Chapter> ChapterLoader::DecodeChapter(ByteView bytes) {
    if (!bytes.present()) return nullptr;
    ReadOptions options;
    options.createInstance = ChapterTypeFactory;
    options.onError = IgnoreWarnings();
    return DataLoader::Deserialize<Chapter>(bytes, options);
}

std::shared_ptr<Record> ChapterLoader::DecodeScene2DData(ByteView bytes) {
    if (!bytes.present()) return nullptr;
    ReadOptions options;
    options.createInstance = SceneTypeFactory;
    options.onError = IgnoreWarnings();
    return AsScene(DataLoader::Deserialize<Record>(bytes, options));
}

void ChapterLoader::LoadChapter(const std::string& path, ChapterCallback onResult) {
    BinaryRecordReader::ReadBin<Chapter>(LoadThroughProvider, path, std::move(onResult), ChapterTypeFactory);
}

void ChapterLoader::LoadScene2DData(const std::string& path, SceneCallback onResult) {
    BinaryRecordReader::ReadBin<Record>(
        LoadThroughProvider, path,
        [onResult = std::move(onResult)](std::shared_ptr<Record> record) { onResult(AsScene(std::move(record))); },
        SceneTypeFactory);
}

}  // namespace player
