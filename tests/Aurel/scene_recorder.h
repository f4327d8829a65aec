#pragma once

#include "Aurel/core/component.h"
#include "Aurel/core/entity.h"

#include <string>
#include <vector>

// Writes every signal of the entities it watches, and the destruction of
// named components, into one log, as "<entity> <signal> <argument>".
class SceneRecorder {
public:
    void watch(Aurel::Entity& entity) {
        entity.entityDestroyed.connect([this](Aurel::Entity* e) { log(e, "entityDestroyed"); });
        entity.entityChanged.connect([this](Aurel::Entity* e) { log(e, "entityChanged"); });
        entity.childEntityAdded.connect([this, &entity](Aurel::Entity* child) {
            log(&entity, "childEntityAdded " + child->objectName());
        });
        entity.childEntityRemoved.connect([this, &entity](Aurel::Entity* child) {
            log(&entity, "childEntityRemoved " + child->objectName());
        });
        entity.parentEntityChanged.connect([this](Aurel::Entity* child, Aurel::Entity* parent) {
            log(child, "parentEntityChanged " + (parent ? parent->objectName() : std::string("none")));
        });
    }

    // Watches `root` and every entity below it.
    void watchTree(Aurel::Entity& root) {
        watch(root);
        for (const auto& child : root.childEntities()) {
            watchTree(*child);
        }
    }

    void note(const std::string& line) { lines.push_back(line); }

    std::vector<std::string> lines;

private:
    void log(Aurel::Entity* entity, const std::string& what) {
        lines.push_back(entity->objectName() + " " + what);
    }
};

// A component that logs its own destruction into a recorder.
class NamedComponent : public Aurel::Component {
public:
    NamedComponent(std::string name, SceneRecorder* recorder = nullptr)
        : name(std::move(name))
        , m_recorder(recorder) {}
    ~NamedComponent() override {
        if (m_recorder) {
            m_recorder->note(name + " destroyed");
        }
    }
    std::string name;

private:
    SceneRecorder* m_recorder;
};

inline std::unique_ptr<Aurel::Entity> makeEntity(const std::string& name) {
    auto entity = std::make_unique<Aurel::Entity>();
    entity->setObjectName(name);
    return entity;
}
