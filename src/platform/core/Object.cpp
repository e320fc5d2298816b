/*
 * Creates, copies, activates and destroys scene objects on top of one process-wide WorldState,
 * which owns the objects and holds the lists of roots, behaviours and pending frees. Activity
 * flows down the tree: a change of an object's own flag or its destruction goes through
 * RefreshActive, which refreshes its behaviours and then its children. Destroy only marks,
 * deactivates and queues; the queued memory is released later. Copying goes in strict order:
 * objects, components, remapped references, and activation last.
 */
#include "platform/core/Object.h"

#include "platform/core/Behaviour.h"
#include "platform/services/Log.h"
#include "platform/core/WorldState.h"

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

namespace platform {

namespace detail {

WorldState& World() {
    static WorldState* state = new WorldState();  // lives for the process: objects may be freed during exit
    return *state;
}

// Uses the dynamic type, so a derived component is reported under its own class, as in: Door on
// "Gate".
std::string Describe(const Component* component) {
    if (!component) return "a behaviour";
    const char* mangled = typeid(*component).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string type = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates its result with malloc when given no buffer, so it must be released
    // with free; on failure it is null, which free accepts.
    std::free(demangled);
    const Object* o = component->object();
    return type + " on \"" + (o ? o->name() : std::string()) + "\"";
}

// Rethrows the stored exception to learn its type, so error must hold one: rethrowing a null
// exception_ptr is undefined.
void LogException(std::exception_ptr error, const std::string& where) {
    std::string what;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    Log::Error(what + " (in " + where + ")");
}

}  // namespace detail

namespace {

template <class T>
void RemoveAll(std::vector<T*>& list, const T* item) {
    std::erase(list, item);
}

// Marks a subtree destroyed; pending frees inside it are taken over by the subtree's root.
void MarkObjectsDestroyed(Object* o, std::vector<Object*>& subtree) {
    subtree.push_back(o);
    for (Transform* child : o->transform().children()) MarkObjectsDestroyed(child->object(), subtree);
}

}  // namespace

// --- Component ---------------------------------------------------------------------------------------------

Object*& Object::ComponentOwnerSlot() {
    static Object* slot = nullptr;
    return slot;
}

// The owner comes from the slot that AddComponent fills for the duration of the construction, so
// derived constructors need no owner parameter and can already use owner_. An empty slot means the
// component was made some other way.
Component::Component() : owner_(Object::ComponentOwnerSlot()) {
    if (!owner_) throw std::logic_error("Components are made by Object::AddComponent");
}

// Delegates instead of copying: the new component belongs to the object in the slot, not to the
// source's owner.
Component::Component(const Component&) : Component() {}

Component::~Component() { life_->alive = false; }

// Null means "cannot be copied"; Instantiate then logs a warning and goes on without this
// component.
Component* Component::Clone(Object&) const { return nullptr; }
void Component::RemapReferences(const CloneMap&) {}

// --- CloneMap ----------------------------------------------------------------------------------------------

Object* CloneMap::Find(const Object* original) const {
    auto it = objects_.find(original);
    return it == objects_.end() ? nullptr : it->second;
}

Component* CloneMap::Find(const Component* original) const {
    auto it = components_.find(original);
    return it == components_.end() ? nullptr : it->second;
}

// Transforms have no entries of their own: the lookup goes through the owning object. Null means
// the transform lies outside the copied subtree.
Transform* CloneMap::Find(const Transform* original) const {
    Object* o = original ? Find(original->object()) : nullptr;
    return o ? &o->transform() : nullptr;
}

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }

// --- Object ------------------------------------------------------------------------------------------------

Object::Object(std::string name) : id_(detail::World().nextObjectId++), name_(std::move(name)) {}

Object::~Object() {
    life_->alive = false;
    // Frees the components while the object's name and transform still exist for their
    // destructors.
    components_.clear();
}

Object* Object::Create(std::string name, Transform* parent) {
    auto& w = detail::World();
    if (parent && parent->object()->destroyed()) {
        Log::Error("Object \"" + name + "\" is made as a root: its parent \"" + parent->object()->name() +
                   "\" was destroyed");
        parent = nullptr;
    }
    std::unique_ptr<Object> made(new Object(std::move(name)));
    Object* o = made.get();
    w.objects.emplace(o, std::move(made));
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
        o->scene_ = parent->object()->scene_;
        // The inherited flag can be set directly, without RefreshActive, because the new object
        // has no components or children to notify yet.
        o->activeInHierarchy_ = parent->object()->activeInHierarchy_;
    } else {
        w.roots.push_back(&o->transform_);
        o->scene_ = w.sceneForNewObjects;
    }
    return o;
}

Object* Object::Instantiate(const Object* original, Transform* parent) {
    CloneMap map;
    return InstantiateInto(original, parent, map);
}

Object* Object::InstantiateInto(const Object* original, Transform* parent, CloneMap& map) {
    if (!original || original->destroyed_) return nullptr;
    // The copy is built inactive, so that no behaviour of it wakes before every handle is remapped.
    std::vector<std::pair<const Object*, Object*>> pairs;
    std::function<Object*(const Object*, Transform*)> copyTree = [&](const Object* from, Transform* under) {
        Object* o = Create(from->name_, under);
        // Pairs is empty only for the root. Switching it off before its children exist makes
        // Create hand them an inactive activeInHierarchy_, so below the root the own flag can be
        // written without callbacks.
        if (pairs.empty()) o->SetActive(false);
        else o->activeSelf_ = from->activeSelf_;
        o->layer_ = from->layer_;
        o->transform_.localPosition_ = from->transform_.localPosition_;
        o->transform_.localRotation_ = from->transform_.localRotation_;
        o->transform_.localEuler_ = from->transform_.localEuler_;
        o->transform_.localScale_ = from->transform_.localScale_;
        map.Add(from, o);
        pairs.emplace_back(from, o);
        // A destroyed child still waiting to be freed is left out together with everything below
        // it.
        for (Transform* child : from->transform_.children_)
            if (!child->owner_->destroyed_) copyTree(child->owner_, &o->transform_);
        return o;
    };
    Object* root = copyTree(original, parent);
    std::vector<Component*> copies;
    // Components are cloned only after the whole tree exists, and remapped only after every clone
    // is in the map, so a reference may point to an object or component that comes later in the
    // order.
    for (auto& [from, to] : pairs)
        for (auto& c : from->components_) {
            if (c->destroyed_) continue;
            Component* copy = c->Clone(*to);
            if (!copy) {
                Log::Warning("Instantiate leaves out " + detail::Describe(c.get()) + ": it cannot be copied");
                continue;
            }
            map.Add(c.get(), copy);
            copies.push_back(copy);
        }
    for (Component* copy : copies) copy->RemapReferences(map);
    // For an active root with an inactive child, the root goes from false to true here and its
    // behaviours refresh, while the child keeps its own false flag and stays inactive. If the
    // original's root is inactive, this call changes nothing.
    root->SetActive(original->activeSelf_);
    return root;
}

Object* Object::parent() const { return transform_.parent_ ? transform_.parent_->owner_ : nullptr; }

Object* Object::GetChild(int index) const {
    Transform* t = transform_.GetChild(index);
    return t ? t->owner_ : nullptr;
}

std::vector<Object*> Object::children() const {
    std::vector<Object*> out;
    out.reserve(transform_.children_.size());
    for (Transform* t : transform_.children_) out.push_back(t->owner_);
    return out;
}

Object* Object::Find(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? t->owner_ : nullptr;
}

void Object::SetActive(bool active) {
    if (destroyed_ || activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
}

void Object::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("Layer of \"" + name_ + "\" must be 0 to 31, not " + std::to_string(layer));
        return;
    }
    layer_ = layer;
}

void Object::RefreshActive() {
    bool parentActive = !transform_.parent_ || transform_.parent_->owner_->activeInHierarchy_;
    bool active = activeSelf_ && !destroyed_ && parentActive;
    // An unchanged state ends the walk, since descendants depend on this object only through
    // activeInHierarchy_. Switching a parent on therefore stops at a child whose own flag is
    // false.
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    // Callbacks below may change this object and the hierarchy; each step re-reads the current state.
    std::vector<Behaviour*> behaviours;
    // The pointers are gathered first because a callback may add a component and reallocate
    // components_ during the loop.
    for (auto& c : components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
    for (Behaviour* b : behaviours) b->Refresh();
    for (Transform* child : transform_.children()) child->owner_->RefreshActive();
}

void Object::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    components_.push_back(std::move(component));
    auto* b = dynamic_cast<Behaviour*>(c);
    // A component added to a destroyed object is still stored, so the caller's pointer is valid,
    // but it starts out destroyed and is never refreshed here.
    if (destroyed_) {
        c->destroyed_ = true;
        c->life_->alive = false;
        if (b) detail::World().behaviours.push_back(b);
        return;
    }
    if (b) {
        detail::World().behaviours.push_back(b);
        b->Refresh();
    }
}

// A destroyed object hides its whole subtree, even with includeInactive. The child list is walked
// in place, so visit must not change the hierarchy.
void Object::Visit(bool includeInactive, const std::function<void(const Object&)>& visit) const {
    if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return;
    visit(*this);
    for (Transform* child : transform_.children_) child->owner_->Visit(includeInactive, visit);
}

// --- Destroy -----------------------------------------------------------------------------------------------

void Destroy(Object* object) {
    if (!object || object->destroyed_) return;
    auto& w = detail::World();
    std::vector<Object*> subtree;
    MarkObjectsDestroyed(object, subtree);
    for (Object* o : subtree) {
        // A descendant destroyed earlier in the frame may have its own queue entry; with that
        // removed, only the topmost object is queued and nothing is freed twice.
        if (o != object && o->destroyed_) RemoveAll(w.pendingObjectFrees, o);  // freed with this one now
        // The flags are set on the whole subtree before any callback runs, so an OnDisable that
        // calls Destroy on one of these objects returns at once.
        o->destroyed_ = true;
    }
    // OnDisable runs with the handles still readable, so a behaviour can tidy up through them.
    object->RefreshActive();
    for (Object* o : subtree) {
        o->life_->alive = false;
        for (auto& c : o->components_) {
            // The same takeover for components destroyed singly before: they now go with their
            // object.
            if (c->destroyed_) RemoveAll(w.pendingComponentFrees, c.get());
            c->destroyed_ = true;
            c->life_->alive = false;
        }
    }
    w.pendingObjectFrees.push_back(object);
}

void Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    // Set before Refresh, so a callback that destroys the same component again has no effect; the
    // handle is cut only after Refresh returns.
    component->destroyed_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(component)) b->Refresh();
    component->life_->alive = false;
    // With the owner already destroyed, the component is released along with it, and an entry of
    // its own would free it a second time.
    if (!component->owner_->destroyed_) detail::World().pendingComponentFrees.push_back(component);
}

}  // namespace platform
