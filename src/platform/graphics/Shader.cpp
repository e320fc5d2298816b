/*
 * Keeps the process-wide tables of shaders and property ids, and works out the values one draw
 * hands to its pixel program. Property names become small integer ids. A Shader records the ids it
 * declares, and ShaderInputs looks up numbers and vectors in the property block first, then the
 * material, then the shader's declared default. MakeProgram passes these inputs to the shader's
 * factory, and ResolveBlend uses the same lookup to turn blend settings into concrete factors.
 */
#include "platform/graphics/Shader.h"

#include <map>
#include <unordered_map>

#include "platform/graphics/Material.h"
#include "platform/graphics/PropertyBlock.h"

namespace platform {

void RegisterBuiltinShaders();  // BuiltinShaders.cpp

namespace {

// The two tables mirror each other: names[id] is the name that byName maps to id. Entries are only
// added, which keeps an id valid for the whole run.
struct PropertyIds {
    std::unordered_map<std::string, int> byName;
    std::vector<std::string> names;
};

PropertyIds& Ids() {
    static PropertyIds ids;
    return ids;
}

struct Registry {
    // The transparent comparator lets Find and Unregister search with a string_view without
    // building a std::string.
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    bool builtinsRegistered = false;
};

Registry& TheRegistry() {
    static Registry registry;
    if (!registry.builtinsRegistered) {
        // Set before the call because registering a shader comes back through TheRegistry; with
        // the flag still false that would recurse without end.
        registry.builtinsRegistered = true;
        RegisterBuiltinShaders();
    }
    return registry;
}

// Codes come from material data, so they are range-checked before the cast: 10 becomes
// OneMinusSrcAlpha, while 11 or -1 gives the caller's fallback.
BlendFactor ToFactor(int code, BlendFactor fallback) {
    if (code < 0 || code > static_cast<int>(BlendFactor::OneMinusSrcAlpha)) return fallback;
    return static_cast<BlendFactor>(code);
}

BlendOp ToOp(int code) {
    if (code < 0 || code > static_cast<int>(BlendOp::Max)) return BlendOp::Add;
    return static_cast<BlendOp>(code);
}

}  // namespace

void PixelProgram::Vertex(const VertexInput& in, VertexOutput& out) const {
    out.position = in.position;
    out.varyings.u = in.uv.x;
    out.varyings.v = in.uv.y;
    out.varyings.color = in.color;
    out.varyings.extra = {};
}

// --- Shader ----------------------------------------------------------------------------------------------

Shader::Shader(Desc desc) : desc_(std::move(desc)) {
    // propertyIds_ runs parallel to desc_.properties, so index i means the same property in both.
    // FindProperty(int) relies on this.
    propertyIds_.reserve(desc_.properties.size());
    for (const auto& p : desc_.properties) propertyIds_.push_back(PropertyToID(p.name));
}

// A linear scan where the first match wins if a name is declared twice. The pointer refers into
// this shader's own description and must not outlive the shader.
const ShaderProperty* Shader::FindProperty(int id) const {
    for (size_t i = 0; i < propertyIds_.size(); ++i)
        if (propertyIds_[i] == id) return &desc_.properties[i];
    return nullptr;
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    for (const auto& p : desc_.properties)
        if (p.name == name) return &p;
    return nullptr;
}

std::vector<std::string> Shader::TexturePropertyNames() const {
    std::vector<std::string> names;
    for (const auto& p : desc_.properties)
        if (p.type == ShaderPropertyType::Texture) names.push_back(p.name);
    return names;
}

std::unique_ptr<PixelProgram> Shader::MakeProgram(const ShaderInputs& inputs) const {
    // A shader without a factory yields null, so callers must check the result.
    if (!desc_.program) return nullptr;
    return desc_.program(inputs);
}

std::shared_ptr<Shader> Shader::Register(Desc desc) {
    auto shader = std::make_shared<Shader>(std::move(desc));
    // The built-ins are registered on first access, before this assignment, so a shader that
    // reuses a built-in name replaces it. Holders of the old shared_ptr keep the old shader alive.
    TheRegistry().shaders[shader->name()] = shader;
    return shader;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& shaders = TheRegistry().shaders;
    auto it = shaders.find(name);
    return it == shaders.end() ? nullptr : it->second;
}

void Shader::Unregister(std::string_view name) {
    auto& shaders = TheRegistry().shaders;
    auto it = shaders.find(name);
    if (it != shaders.end()) shaders.erase(it);
}

void Shader::ResetRegistry() {
    auto& registry = TheRegistry();
    registry.shaders.clear();
    // The registered flag is already true, so clearing the map would not bring the built-ins back
    // by itself.
    RegisterBuiltinShaders();
}

int Shader::PropertyToID(std::string_view name) {
    auto& ids = Ids();
    std::string key(name);
    auto it = ids.byName.find(key);
    if (it != ids.byName.end()) return it->second;
    // The next id is the current number of names: the first name gets 0, the second 1. It must be
    // taken before the push.
    int id = static_cast<int>(ids.names.size());
    ids.names.push_back(key);
    ids.byName.emplace(std::move(key), id);
    return id;
}

// The reference points into a vector that PropertyToID can grow, so copy the string before adding
// another name. Unknown ids give an empty string.
const std::string& Shader::PropertyName(int id) {
    static const std::string none;
    auto& ids = Ids();
    if (id < 0 || static_cast<size_t>(id) >= ids.names.size()) return none;
    return ids.names[static_cast<size_t>(id)];
}

std::shared_ptr<Texture> DefaultTexture(std::string_view name) {
    if (name == "black") return Texture2D::blackTexture();
    if (name == "gray" || name == "grey") return Texture2D::grayTexture();
    if (name == "clear") return Texture2D::clearTexture();
    return Texture2D::whiteTexture();
}

// --- ShaderInputs ----------------------------------------------------------------------------------------

ShaderInputs::ShaderInputs(const Shader& shader, const Material* material, const MaterialPropertyBlock* block,
                           const Matrix4x4& objectToWorld)
    : shader_(shader), material_(material), block_(block), objectToWorld_(objectToWorld) {}

float ShaderInputs::GetFloat(int id) const {
    if (block_)
        if (const float* v = block_->sheet().FindNumber(id)) return *v;
    if (material_)
        if (const float* v = material_->sheet().FindNumber(id)) return *v;
    if (const ShaderProperty* p = shader_.FindProperty(id)) return p->defaultValue.x;
    return 0.0f;
}

int ShaderInputs::GetInt(int id) const {
    float f = GetFloat(id);
    // Casting an out-of-range float to int is undefined, so limits are handled first: NaN gives 0,
    // and values at or beyond either end saturate. Others truncate toward zero, 5.9 to 5.
    if (!(f > -2147483648.0f)) return f != f ? 0 : -2147483647 - 1;
    if (f >= 2147483647.0f) return 2147483647;
    return static_cast<int>(f);
}

Vector4 ShaderInputs::GetVector(int id) const {
    if (block_)
        if (const Vector4* v = block_->sheet().FindVector(id)) return *v;
    if (material_)
        if (const Vector4* v = material_->sheet().FindVector(id)) return *v;
    if (const ShaderProperty* p = shader_.FindProperty(id)) return p->defaultValue;
    return {};
}

std::shared_ptr<Texture> ShaderInputs::GetTexture(int id) const {
    const std::shared_ptr<Texture>* t = nullptr;
    if (block_) t = block_->sheet().FindTexture(id);
    // The material is asked only when the block has no entry at all. A block entry holding a null
    // or destroyed texture goes straight to the shader's default.
    if (!t && material_) t = material_->sheet().FindTexture(id);
    if (t && *t && !(*t)->IsDestroyed()) return *t;
    const ShaderProperty* p = shader_.FindProperty(id);
    return DefaultTexture(p ? std::string_view(p->defaultTexture) : std::string_view("white"));
}

// The span views the sheet's array without copying it, so it holds only while that array is
// unchanged. Arrays have no shader default; an unset one is empty.
std::span<const Vector4> ShaderInputs::GetVectorArray(int id) const {
    if (block_)
        if (const auto* a = block_->sheet().FindVectorArray(id)) return *a;
    if (material_)
        if (const auto* a = material_->sheet().FindVectorArray(id)) return *a;
    return {};
}

std::span<const float> ShaderInputs::GetFloatArray(int id) const {
    if (block_)
        if (const auto* a = block_->sheet().FindFloatArray(id)) return *a;
    if (material_)
        if (const auto* a = material_->sheet().FindFloatArray(id)) return *a;
    return {};
}

bool ShaderInputs::IsKeywordEnabled(std::string_view keyword) const {
    return material_ && material_->IsKeywordEnabled(keyword);
}

Sampler ShaderInputs::MakeSampler(int textureId) const {
    std::shared_ptr<Texture> texture = GetTexture(textureId);
    TextureView view;
    if (!texture->GetView(view)) return Sampler();
    // For "_MainTex" this reads "_MainTex_ST". Only the block and material are consulted;
    // otherwise scale 1 and offset 0 apply, whatever default the shader declares.
    std::string st = Shader::PropertyName(textureId) + "_ST";
    int stId = Shader::PropertyToID(st);
    Vector4 scaleOffset{1, 1, 0, 0};
    if (block_ && block_->sheet().FindVector(stId))
        scaleOffset = *block_->sheet().FindVector(stId);
    else if (material_ && material_->sheet().FindVector(stId))
        scaleOffset = *material_->sheet().FindVector(stId);
    return Sampler(view, scaleOffset);
}

ResolvedBlend ShaderInputs::ResolveBlend() const {
    const BlendState& b = shader_.blend();
    // A setting with a property name is read through GetInt, so a block can override the
    // material's blend. A stored 5 becomes SrcAlpha.
    auto read = [&](const BlendSetting& s) { return s.property.empty() ? s.value : GetInt(Shader::PropertyToID(s.property)); };
    ResolvedBlend r;
    r.src = ToFactor(read(b.src), BlendFactor::One);
    r.dst = ToFactor(read(b.dst), BlendFactor::Zero);
    r.op = ToOp(read(b.op));
    if (b.separateAlpha) {
        r.srcAlpha = ToFactor(read(b.srcAlpha), BlendFactor::One);
        r.dstAlpha = ToFactor(read(b.dstAlpha), BlendFactor::Zero);
        r.opAlpha = ToOp(read(b.opAlpha));
    } else {
        // Copied after resolving, so alpha also inherits any fallback the colour settings took.
        r.srcAlpha = r.src;
        r.dstAlpha = r.dst;
        r.opAlpha = r.op;
    }
    return r;
}

}  // namespace platform
