#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/GraphicsMath.h"
#include "platform/graphics/Sampler.h"
#include "platform/graphics/Texture.h"

namespace platform {

class Material;
class MaterialPropertyBlock;

// Blend factor and operation codes, the integer values materials carry in "_SrcBlend", "_DstBlend" and
// "_BlendOp".
enum class BlendFactor : int32_t {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    OneMinusDstColor = 4,
    SrcAlpha = 5,
    OneMinusSrcColor = 6,
    DstAlpha = 7,
    OneMinusDstAlpha = 8,
    SrcAlphaSaturate = 9,
    OneMinusSrcAlpha = 10,
};
enum class BlendOp : int32_t { Add = 0, Subtract = 1, ReverseSubtract = 2, Min = 3, Max = 4 };

// Render queues: smaller queues draw first.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

enum class ShaderPropertyType : int32_t { Color, Vector, Float, Range, Int, Texture };

// One property a shader declares, with its default. Texture defaults name a built-in texture: "white",
// "black", "gray" or "clear" (transparent); anything else reads as white.
struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Vector4 defaultValue{};
    std::string defaultTexture = "white";

    static ShaderProperty Float(std::string name, float value) {
        return {std::move(name), ShaderPropertyType::Float, {value, 0, 0, 0}, {}};
    }
    static ShaderProperty Int(std::string name, int value) {
        return {std::move(name), ShaderPropertyType::Int, {static_cast<float>(value), 0, 0, 0}, {}};
    }
    static ShaderProperty ColorValue(std::string name, Color value) {
        return {std::move(name), ShaderPropertyType::Color, value.ToVector(), {}};
    }
    static ShaderProperty VectorValue(std::string name, Vector4 value) {
        return {std::move(name), ShaderPropertyType::Vector, value, {}};
    }
    static ShaderProperty TextureValue(std::string name, std::string defaultTexture = "white") {
        return {std::move(name), ShaderPropertyType::Texture, {}, std::move(defaultTexture)};
    }
};

// A blend setting: a fixed code, or the integer material property that holds it (its shader default
// when the material does not set it).
struct BlendSetting {
    int32_t value = 0;
    std::string property;  // empty: fixed

    static BlendSetting Fixed(int32_t code) { return {code, {}}; }
    static BlendSetting FromProperty(std::string name) { return {0, std::move(name)}; }
};

// How a shader's output meets the target. The alpha channel uses its own settings when given (so a
// straight-alpha shader can still accumulate coverage in a render texture), else the colour's.
struct BlendState {
    BlendSetting src = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::One));
    BlendSetting dst = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::Zero));
    BlendSetting op = BlendSetting::Fixed(static_cast<int32_t>(BlendOp::Add));
    bool separateAlpha = false;
    BlendSetting srcAlpha = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::One));
    BlendSetting dstAlpha = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::Zero));
    BlendSetting opAlpha = BlendSetting::Fixed(static_cast<int32_t>(BlendOp::Add));
};

// Blend settings of one draw, after the material's properties were read. Codes outside the enumerations
// draw as One, Zero, Add.
struct ResolvedBlend {
    BlendFactor src = BlendFactor::One, dst = BlendFactor::Zero;
    BlendOp op = BlendOp::Add;
    BlendFactor srcAlpha = BlendFactor::One, dstAlpha = BlendFactor::Zero;
    BlendOp opAlpha = BlendOp::Add;
};

// Values interpolated across a triangle: texture coordinate, colour and four free floats a vertex stage
// may fill (for example a local position).
struct Varyings {
    float u = 0, v = 0;
    Color color{1, 1, 1, 1};
    Vector4 extra{};
};

struct VertexInput {
    Vector3 position;  // object space
    Vector2 uv;
    Color color{1, 1, 1, 1};
    int index = 0;
};

struct VertexOutput {
    Vector3 position;  // object space; the renderer applies the object's matrix and the camera
    Varyings varyings;
};

// A run of pixels on one row, for the pixel stage: the varyings at the centre of the first pixel and
// their change per pixel in x and in y. Pixel k of the run has start + ddx * k.
struct PixelSpan {
    int x = 0, y = 0, count = 0;  // target pixel coordinates, y = 0 the bottom row
    Varyings start, ddx, ddy;
};

// The program of one draw, made by its shader from the draw's inputs. Shade must not change shared state:
// the renderer calls it from several threads at once, for different rows.
class PixelProgram {
public:
    virtual ~PixelProgram() = default;
    // Default: position, UV and colour pass through; extra is zero.
    virtual void Vertex(const VertexInput& in, VertexOutput& out) const;
    // Writes span.count colours, in the form the shader's blend expects (straight or premultiplied).
    virtual void Shade(const PixelSpan& span, Color* out) const = 0;
    // Optional fused path: shade and blend the span straight into RGBA8 target pixels, for blends the
    // program handles itself; false leaves it to Shade and the general blend. Results may differ from
    // the general path by one level per channel.
    virtual bool ShadeAndBlend(const PixelSpan& span, const ResolvedBlend& blend, uint8_t* target) const {
        (void)span, (void)blend, (void)target;
        return false;
    }
};

class ShaderInputs;
using ProgramFactory = std::function<std::unique_ptr<PixelProgram>(const ShaderInputs&)>;

// A shader: a named pixel program with its declared properties, render queue and blend. Found by name in
// a process-wide registry; materials reference it.
class Shader {
public:
    struct Desc {
        std::string name;
        std::vector<ShaderProperty> properties;
        int renderQueue = RenderQueue::Transparent;
        BlendState blend;
        ProgramFactory program;
    };
    explicit Shader(Desc desc);

    const std::string& name() const { return desc_.name; }
    int renderQueue() const { return desc_.renderQueue; }
    const BlendState& blend() const { return desc_.blend; }
    const std::vector<ShaderProperty>& properties() const { return desc_.properties; }
    const ShaderProperty* FindProperty(int id) const;
    const ShaderProperty* FindProperty(std::string_view name) const;
    bool HasProperty(std::string_view name) const { return FindProperty(name) != nullptr; }
    std::vector<std::string> TexturePropertyNames() const;
    std::unique_ptr<PixelProgram> MakeProgram(const ShaderInputs& inputs) const;

    // Registry. Register replaces a shader of the same name; Find gives none for an unknown name.
    static std::shared_ptr<Shader> Register(Desc desc);
    static std::shared_ptr<Shader> Find(std::string_view name);
    static void Unregister(std::string_view name);
    static void ResetRegistry();  // back to the built-in shaders (tests)

    // Property ids: one process-wide number per name, stable for the run.
    static int PropertyToID(std::string_view name);
    static const std::string& PropertyName(int id);

    // Names of the built-in shaders.
    static constexpr const char* kSpritesDefault = "Sprites/Default";      // straight alpha, blend from properties
    static constexpr const char* kPremultiplied = "Sprites/Premultiplied";  // premultiplied, One/OneMinusSrcAlpha
    static constexpr const char* kUnlitTexture = "Unlit/Texture";           // opaque copy
    static constexpr const char* kUnlitTransparent = "Unlit/Transparent";   // straight alpha
    static constexpr const char* kBlitCopy = "Hidden/BlitCopy";             // copy with "_MainTex_ST"

private:
    Desc desc_;
    std::vector<int> propertyIds_;
};

// The values one draw's program reads: the property block over the material over the shader's defaults.
// Textures resolve to the shader's default texture when unset or destroyed.
class ShaderInputs {
public:
    ShaderInputs(const Shader& shader, const Material* material, const MaterialPropertyBlock* block,
                 const Matrix4x4& objectToWorld);

    const Shader& shader() const { return shader_; }
    const Matrix4x4& objectToWorld() const { return objectToWorld_; }
    float GetFloat(int id) const;
    int GetInt(int id) const;
    Vector4 GetVector(int id) const;
    Color GetColor(int id) const { return Color::FromVector(GetVector(id)); }
    std::shared_ptr<Texture> GetTexture(int id) const;  // never null
    std::span<const Vector4> GetVectorArray(int id) const;
    std::span<const float> GetFloatArray(int id) const;
    bool IsKeywordEnabled(std::string_view keyword) const;
    // A sampler over the texture property, with its "<name>_ST" scale and offset.
    Sampler MakeSampler(int textureId) const;

    ResolvedBlend ResolveBlend() const;

private:
    const Shader& shader_;
    const Material* material_;
    const MaterialPropertyBlock* block_;
    Matrix4x4 objectToWorld_;
};

// The built-in texture a default name stands for ("white", "black", "gray", "clear").
std::shared_ptr<Texture> DefaultTexture(std::string_view name);

}  // namespace platform
