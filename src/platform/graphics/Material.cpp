/*
 * Reads and writes a material's values in its property sheet, falling back to the shader's
 * declared defaults for numbers and vectors that were never set. Names become ids through
 * Shader::PropertyToID, and the sheet is searched by id. Texture scale and offset share one
 * vector, so each setter reads it, changes its half and writes it back.
 */
#include "platform/graphics/Material.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

int StId(std::string_view name) {
    std::string st(name);
    st += "_ST";
    return Shader::PropertyToID(st);
}

}  // namespace

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
    if (shader_) name_ = shader_->name();
}

int Material::ColorId() {
    // The name is looked up on the first call and the id kept in the static, so color() needs no
    // name lookup afterwards.
    static const int id = Shader::PropertyToID("_Color");
    return id;
}

int Material::MainTexId() {
    static const int id = Shader::PropertyToID("_MainTex");
    return id;
}

bool Material::HasProperty(std::string_view name) const { return shader_ && shader_->HasProperty(name); }
bool Material::HasProperty(int id) const { return shader_ && shader_->FindProperty(id) != nullptr; }

std::vector<std::string> Material::GetTexturePropertyNames() const {
    return shader_ ? shader_->TexturePropertyNames() : std::vector<std::string>{};
}

float Material::GetFloat(int id) const {
    if (const float* v = sheet_.FindNumber(id)) return *v;
    if (shader_)
        if (const ShaderProperty* p = shader_->FindProperty(id)) return p->defaultValue.x;
    return 0.0f;
}

int Material::GetInt(int id) const {
    float f = GetFloat(id);
    if (std::isnan(f)) return 0;
    // As a float, 2147483647 rounds up to 2147483648, which int cannot hold. The test therefore
    // needs >= and must come before the cast, as casting an out-of-range float is undefined.
    if (f >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

Vector4 Material::GetVector(int id) const {
    if (const Vector4* v = sheet_.FindVector(id)) return *v;
    if (shader_)
        if (const ShaderProperty* p = shader_->FindProperty(id)) return p->defaultValue;
    return {};
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
    const auto* t = sheet_.FindTexture(id);
    // An entry may hold an empty pointer, since setting a null texture stores one. A destroyed
    // texture also reads as none, though the sheet keeps its entry.
    if (!t || !*t || (*t)->IsDestroyed()) return nullptr;
    return *t;
}

void Material::SetTextureScale(std::string_view name, Vector2 scale) {
    int id = StId(name);
    // Starts from scale 1 and offset 0 when nothing is stored, so setting scale (2, 2) alone
    // stores (2, 2, 0, 0).
    Vector4 st = sheet_.FindVector(id) ? *sheet_.FindVector(id) : Vector4{1, 1, 0, 0};
    st.x = scale.x;
    st.y = scale.y;
    sheet_.SetVector(id, st);
}

void Material::SetTextureOffset(std::string_view name, Vector2 offset) {
    int id = StId(name);
    Vector4 st = sheet_.FindVector(id) ? *sheet_.FindVector(id) : Vector4{1, 1, 0, 0};
    st.z = offset.x;
    st.w = offset.y;
    sheet_.SetVector(id, st);
}

Vector2 Material::GetTextureScale(std::string_view name) const {
    const Vector4* st = sheet_.FindVector(StId(name));
    return st ? Vector2{st->x, st->y} : Vector2{1, 1};
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
    const Vector4* st = sheet_.FindVector(StId(name));
    return st ? Vector2{st->z, st->w} : Vector2{0, 0};
}

void Material::EnableKeyword(std::string_view keyword) {
    if (keyword.empty() || IsKeywordEnabled(keyword)) return;
    keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), keyword), keywords_.end());
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::SetShaderKeywords(std::vector<std::string> keywords) {
    keywords_.clear();
    // Going through EnableKeyword drops empty and repeated keywords: {A, B, A} leaves A, B.
    for (auto& k : keywords) EnableKeyword(k);
}

int Material::renderQueue() const {
    // Every negative value falls through to the shader's queue, not just -1.
    if (renderQueue_ >= 0) return renderQueue_;
    return shader_ ? shader_->renderQueue() : RenderQueue::Geometry;
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    sheet_ = other.sheet_;
    keywords_ = other.keywords_;
    // A raw -1 is copied as it stands, so this material then follows its own shader's queue, not
    // the other's.
    renderQueue_ = other.renderQueue_;
}

}  // namespace platform
