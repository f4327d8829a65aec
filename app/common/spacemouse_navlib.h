#pragma once

#include "common/navigation_model.h"
#include "common/spacemouse.h"
#include "common/spacemouse/command_tree.h"

#include <QList>
#include <optional>

class QAction;

// The SpaceMouse connection of the application: the navigation model that
// lets the library read and move the camera, and the command set through
// which SpaceMouse buttons run registered application actions.
//
// Without the navigation library (no driver installed, or it refuses the
// connection) the bridge stays inert: it logs that once, makes no library
// calls, and addAction only remembers the action.
class SpacemouseNavlib : public Spacemouse {
    Q_OBJECT

public:
    explicit SpacemouseNavlib(all::StereoCamera* camera);

    // Offers the action as a SpaceMouse command (id = its text). All or
    // nothing: when the library refuses a write, one warning is logged, the
    // command set and the action list stay as they were, and false is returned.
    bool addAction(QAction* action);
    bool isConnected() const { return model.has_value(); }

    TDx::SpaceMouse::CCommandSet commandSet;
    QList<QAction*> actions;               // not owned, in registration order; dropped when destroyed
    std::optional<CNavigationModel> model; // empty when there is no library connection

public slots:
    void onViewChanged() override;
    // Triggers the first registered action whose text is exactly `cmd`.
    void fireCommand(const QString& cmd);

private:
    void remember(QAction* action);
};
