#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/PropertyBlock.h"
#include "platform/graphics/Shader.h"

namespace platform {

// A shader with its property values and keywords. A material without a shader draws nothing.
// Values are kept by property id whether or not the shader declares them, so swapping the shader keeps
// every value, the keywords and the blend settings ("_SrcBlend", "_DstBlend", "_BlendOp").
class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    Material(const Material& other) = default;  // a copy with the same shader, values and keywords
    Material& operator=(const Material& other) = default;
    static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader) {
        return std::make_shared<Material>(std::move(shader));
    }

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // "_Color" and "_MainTex".
    Color color() const { return GetColor(ColorId()); }
    void SetColor(Color value) { SetColor(ColorId(), value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture(MainTexId()); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(MainTexId(), std::move(texture)); }
    Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureScale(Vector2 s) { SetTextureScale("_MainTex", s); }
    void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }

    // Whether the shader declares the property.
    bool HasProperty(std::string_view name) const;
    bool HasProperty(int id) const;
    std::vector<std::string> GetTexturePropertyNames() const;  // declared by the shader

    // Values: the material's own, else the shader's default, else 0 / (0,0,0,0) / none.
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetFloat(int id, float value) { sheet_.SetNumber(id, value); }
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetInt(int id, int value) { SetFloat(id, static_cast<float>(value)); }
    void SetColor(std::string_view name, Color value) { SetColor(Shader::PropertyToID(name), value); }
    void SetColor(int id, Color value) { sheet_.SetVector(id, value.ToVector()); }
    void SetVector(std::string_view name, Vector4 value) { SetVector(Shader::PropertyToID(name), value); }
    void SetVector(int id, Vector4 value) { sheet_.SetVector(id, value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t) { SetTexture(Shader::PropertyToID(name), std::move(t)); }
    void SetTexture(int id, std::shared_ptr<Texture> texture) { sheet_.SetTexture(id, std::move(texture)); }
    void SetVectorArray(std::string_view name, std::span<const Vector4> v) { sheet_.SetVectorArray(Shader::PropertyToID(name), v); }
    void SetVectorArray(int id, std::span<const Vector4> values) { sheet_.SetVectorArray(id, values); }
    void SetFloatArray(std::string_view name, std::span<const float> v) { sheet_.SetFloatArray(Shader::PropertyToID(name), v); }
    void SetFloatArray(int id, std::span<const float> values) { sheet_.SetFloatArray(id, values); }

    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    float GetFloat(int id) const;
    int GetInt(std::string_view name) const { return GetInt(Shader::PropertyToID(name)); }
    int GetInt(int id) const;  // the number truncated toward zero, saturated; NaN gives 0
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int id) const { return Color::FromVector(GetVector(id)); }
    Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
    Vector4 GetVector(int id) const;
    // The texture set on the material (none when unset; the shader's default is only used for drawing).
    std::shared_ptr<Texture> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
    std::shared_ptr<Texture> GetTexture(int id) const;

    // Texture scale (x, y) and offset (z, w), kept as the vector "<name>_ST".
    void SetTextureScale(std::string_view name, Vector2 scale);
    void SetTextureOffset(std::string_view name, Vector2 offset);
    Vector2 GetTextureScale(std::string_view name) const;
    Vector2 GetTextureOffset(std::string_view name) const;

    // Keywords switch variants of the shader's program.
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }  // in the order switched on
    void SetShaderKeywords(std::vector<std::string> keywords);

    // -1 means the shader's queue; renderQueue() answers the queue in effect.
    int renderQueue() const;
    int rawRenderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    // Copies the property values and keywords of another material (its shader is not taken).
    void CopyPropertiesFromMaterial(const Material& other);

    const PropertySheet& sheet() const { return sheet_; }

    static int ColorId();
    static int MainTexId();

private:
    std::shared_ptr<Shader> shader_;
    std::string name_;
    PropertySheet sheet_;
    std::vector<std::string> keywords_;
    int renderQueue_ = -1;
};

}  // namespace platform
