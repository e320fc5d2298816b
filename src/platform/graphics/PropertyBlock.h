#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math/GraphicsMath.h"
#include "platform/graphics/Texture.h"

namespace platform {

// Named values by property id, the storage of materials and property blocks. Numbers (floats and ints)
// share one slot kind; colours and vectors another.
class PropertySheet {
public:
    enum class Kind { Number, Vector, Texture, VectorArray, FloatArray };

    void SetNumber(int id, float value);
    void SetVector(int id, Vector4 value);
    void SetTexture(int id, std::shared_ptr<Texture> texture);
    void SetVectorArray(int id, std::span<const Vector4> values);
    void SetFloatArray(int id, std::span<const float> values);

    const float* FindNumber(int id) const;
    const Vector4* FindVector(int id) const;
    // Present with a null texture when a texture was explicitly set to none.
    const std::shared_ptr<Texture>* FindTexture(int id) const;
    const std::vector<Vector4>* FindVectorArray(int id) const;
    const std::vector<float>* FindFloatArray(int id) const;

    bool Has(int id, Kind kind) const;
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        int id;
        Kind kind;
        Vector4 vector{};
        std::shared_ptr<Texture> texture;
        std::vector<Vector4> vectors;
        std::vector<float> floats;
    };
    Entry& Slot(int id, Kind kind);
    const Entry* Find(int id, Kind kind) const;
    std::vector<Entry> entries_;
};

// Per-draw values laid over a material's (a renderer's own colours, textures or arrays for one draw).
// Copied when handed to a deferred draw, so the caller may change and reuse it at once.
class MaterialPropertyBlock {
public:
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value) { sheet_.SetNumber(id, value); }
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetInt(int id, int value) { SetFloat(id, static_cast<float>(value)); }
    void SetColor(std::string_view name, Color value);
    void SetColor(int id, Color value) { sheet_.SetVector(id, value.ToVector()); }
    void SetVector(std::string_view name, Vector4 value);
    void SetVector(int id, Vector4 value) { sheet_.SetVector(id, value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    void SetTexture(int id, std::shared_ptr<Texture> texture) { sheet_.SetTexture(id, std::move(texture)); }
    void SetVectorArray(std::string_view name, std::span<const Vector4> values);
    void SetVectorArray(int id, std::span<const Vector4> values) { sheet_.SetVectorArray(id, values); }
    void SetFloatArray(std::string_view name, std::span<const float> values);
    void SetFloatArray(int id, std::span<const float> values) { sheet_.SetFloatArray(id, values); }

    // Values set here, or 0 / (0,0,0,0) / none / empty.
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    Vector4 GetVector(std::string_view name) const;
    Vector4 GetVector(int id) const;
    Color GetColor(int id) const { return Color::FromVector(GetVector(id)); }
    std::shared_ptr<Texture> GetTexture(int id) const;
    std::span<const Vector4> GetVectorArray(int id) const;

    bool isEmpty() const { return sheet_.Empty(); }
    void Clear() { sheet_.Clear(); }
    const PropertySheet& sheet() const { return sheet_; }

private:
    PropertySheet sheet_;
};

}  // namespace platform
