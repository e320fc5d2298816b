#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "util/Record.h"

// Stored names of the scene's records share one namespace; a node kind's description is stored as its
// component's name with "+Description", e.g. "Quillmark.Player.Scene2D.ImageNode+Description".
#define PLAYER_SCENE_RECORD(name) "Quillmark.Player.Scene2D." name

namespace player {

// The base of every node description: the data a node kind builds live scene nodes from. Objects name
// their content by `id`, child nodes are matched by it and it is numbered into a node key. A description
// made in code gets a fresh GUID; one read from content carries the content's id.
class NodeDescription : public Record {
public:
    NodeDescription();
    std::string id;

    static std::string NewId();
    PLAYER_RECORD(NodeDescription)
};

// Stands in for a description id the scene does not have. No node kind builds it, so an object whose
// description it is stays empty.
class MissingDescription : public NodeDescription {
public:
    MissingDescription() = default;
    explicit MissingDescription(std::string missingId) { id = std::move(missingId); }
    PLAYER_RECORD(MissingDescription)
};

// One layer of a scene, back to front in the scene's list. An empty name makes no layer; `influence` is
// how strongly the camera moves and zooms the layer (1 with the camera, 0 still).
class LayerDescription : public Record {
public:
    std::string name;
    float influence = 1.0f;
    PLAYER_RECORD(LayerDescription)
};

// Whether two records are the same: the same run-time type (a derived type never equals its base) and the
// same JSON text at the writer's default settings (fields in declaration order, enumerations as numbers,
// absent values as null, maps in their order, nested records without type marker). Throws Error for a null
// argument.
bool IsEqual(const Record* a, const Record* b);
template <class T>
bool IsEqual(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    return IsEqual(static_cast<const Record*>(a.get()), static_cast<const Record*>(b.get()));
}

}  // namespace player
