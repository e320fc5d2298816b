#include "wire/records/ResourcesListApi.h"

namespace player {

PLAYER_DEFINE_RECORD(ResourceListCommand, "Api.ResourceListCommand", Record) {
    r.wireMap({{"id", "id", &ResourceListCommand::id, WireFlag::WriteOnly},
               {"drama_id", "drama_id", &ResourceListCommand::drama_id},
               {"package_name", "package_name", &ResourceListCommand::package_name},
               {"hash_list", "hash_list", &ResourceListCommand::hash_list}});
}

PLAYER_DEFINE_RECORD(ResourcesListRequest, "Api.ResourcesListRequest", Record) {
    r.wireArray({{0, "resourcesListQuery", &ResourcesListRequest::resourcesListQuery}});
}

PLAYER_DEFINE_RECORD(ResourceInfoData, "Api.ResourceInfoData", Record) {
    r.wireArray({{0, "url", &ResourceInfoData::url},
                 {1, "path", &ResourceInfoData::path},
                 {2, "hash", &ResourceInfoData::hash},
                 {3, "key", &ResourceInfoData::key},
                 {4, "sizeKb", &ResourceInfoData::sizeKb}});
}

PLAYER_DEFINE_RECORD(ResourcesListResponse, "Api.ResourcesListResponse", Record) {
    r.wireMap({{"020002", "resources", &ResourcesListResponse::resources}});
}

namespace {
constexpr const char* kRequest = "ResourcesListRequest";
}

void ResourcesListRequest::SetDramaId(int32_t dramaId) {
    RequiredCommand(resourcesListQuery, kRequest, "resourcesListQuery").drama_id = dramaId;
}

void ResourcesListRequest::SetPackageName(const ApiText& packageName) {
    RequiredCommand(resourcesListQuery, kRequest, "resourcesListQuery").package_name = packageName;
}

void ResourcesListRequest::SetHashList(ApiTextList hashes) {
    RequiredCommand(resourcesListQuery, kRequest, "resourcesListQuery").hash_list = std::move(hashes);
}

}  // namespace player
