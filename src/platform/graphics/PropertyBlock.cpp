/*
 * Keeps property values as a flat list of entries found by id and kind together, and adds name
 * lookups and zero defaults on top for MaterialPropertyBlock. The sheet's setters go through Slot,
 * which creates a missing entry. Its readers go through Find, which adds nothing and gives null,
 * so a caller can tell an unset value from one set to zero.
 */
#include "platform/graphics/PropertyBlock.h"

#include "platform/graphics/Shader.h"

namespace platform {

// Returns the one entry for this id and kind, adding it at the end when there is none, so a
// repeated set overwrites instead of piling up. The search is linear, so its cost grows with the
// number of entries. One id can hold a number and a vector side by side: setting one does not
// replace the other.
PropertySheet::Entry& PropertySheet::Slot(int id, Kind kind) {
    for (auto& e : entries_)
        if (e.id == id && e.kind == kind) return e;
    entries_.push_back(Entry{id, kind, {}, {}, {}, {}});
    return entries_.back();
}

const PropertySheet::Entry* PropertySheet::Find(int id, Kind kind) const {
    for (const auto& e : entries_)
        if (e.id == id && e.kind == kind) return &e;
    return nullptr;
}

// A number lives in x of the entry's vector, and FindNumber points at that same x.
void PropertySheet::SetNumber(int id, float value) { Slot(id, Kind::Number).vector.x = value; }
void PropertySheet::SetVector(int id, Vector4 value) { Slot(id, Kind::Vector).vector = value; }
// A null texture still makes an entry: Has then answers true, and FindTexture gives a pointer to
// an empty shared_ptr.
void PropertySheet::SetTexture(int id, std::shared_ptr<Texture> texture) { Slot(id, Kind::Texture).texture = std::move(texture); }
void PropertySheet::SetVectorArray(int id, std::span<const Vector4> values) {
    // The values are copied, so the caller's span need not outlive the call.
    Slot(id, Kind::VectorArray).vectors.assign(values.begin(), values.end());
}
void PropertySheet::SetFloatArray(int id, std::span<const float> values) {
    Slot(id, Kind::FloatArray).floats.assign(values.begin(), values.end());
}

const float* PropertySheet::FindNumber(int id) const {
    const Entry* e = Find(id, Kind::Number);
    return e ? &e->vector.x : nullptr;
}
const Vector4* PropertySheet::FindVector(int id) const {
    const Entry* e = Find(id, Kind::Vector);
    return e ? &e->vector : nullptr;
}
const std::shared_ptr<Texture>* PropertySheet::FindTexture(int id) const {
    const Entry* e = Find(id, Kind::Texture);
    return e ? &e->texture : nullptr;
}
const std::vector<Vector4>* PropertySheet::FindVectorArray(int id) const {
    const Entry* e = Find(id, Kind::VectorArray);
    return e ? &e->vectors : nullptr;
}
const std::vector<float>* PropertySheet::FindFloatArray(int id) const {
    const Entry* e = Find(id, Kind::FloatArray);
    return e ? &e->floats : nullptr;
}
bool PropertySheet::Has(int id, Kind kind) const { return Find(id, kind) != nullptr; }

void MaterialPropertyBlock::SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
void MaterialPropertyBlock::SetColor(std::string_view name, Color value) { SetColor(Shader::PropertyToID(name), value); }
void MaterialPropertyBlock::SetVector(std::string_view name, Vector4 value) { SetVector(Shader::PropertyToID(name), value); }
void MaterialPropertyBlock::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    SetTexture(Shader::PropertyToID(name), std::move(texture));
}
void MaterialPropertyBlock::SetVectorArray(std::string_view name, std::span<const Vector4> values) {
    SetVectorArray(Shader::PropertyToID(name), values);
}
void MaterialPropertyBlock::SetFloatArray(std::string_view name, std::span<const float> values) {
    SetFloatArray(Shader::PropertyToID(name), values);
}

float MaterialPropertyBlock::GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
float MaterialPropertyBlock::GetFloat(int id) const {
    const float* v = sheet_.FindNumber(id);
    // An unset number and one set to 0 look the same here; the shader's default is not consulted,
    // unlike in Material::GetFloat.
    return v ? *v : 0.0f;
}
Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
Vector4 MaterialPropertyBlock::GetVector(int id) const {
    const Vector4* v = sheet_.FindVector(id);
    return v ? *v : Vector4{};
}
std::shared_ptr<Texture> MaterialPropertyBlock::GetTexture(int id) const {
    const auto* t = sheet_.FindTexture(id);
    // Gives the texture as stored, even a destroyed one, which Material::GetTexture would turn
    // into none.
    return t ? *t : nullptr;
}
std::span<const Vector4> MaterialPropertyBlock::GetVectorArray(int id) const {
    const auto* a = sheet_.FindVectorArray(id);
    // The span views the stored array without copying it. Setting the same id again can reallocate
    // that array and leave the span dangling, so use it before the next set.
    return a ? std::span<const Vector4>(*a) : std::span<const Vector4>();
}

}  // namespace platform
