#pragma once

#include <functional>
#include <string>

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;

namespace tomeliq {

// One window per user. The first start owns `applicationId` on the session bus: it calls
// `runWindow`, which returns once its window has closed, and gets true. A later start asks that
// one to bring its window to the front and gets false. Without a session bus, or when the bus
// refuses the name, every start runs `runWindow` on its own. Call after gtk_init.
bool runAsFirstInstance(const std::string& applicationId, const std::function<void(GtkApplication*)>& runWindow);

// Puts `window` under `application`, so that it carries the application id, and brings it to the
// front whenever another start hands over. Call before the window is shown.
void adoptWindow(GtkApplication* application, GtkWindow* window);

}  // namespace tomeliq
