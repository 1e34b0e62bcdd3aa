#include "shell/desktop/application_instance.h"

#include <gtk/gtk.h>

namespace tomeliq {
namespace {

struct Launch {
  const std::function<void(GtkApplication*)>* runWindow;
  bool ran = false;
};

// The first activation runs the window to its end inside g_application_run, so that the
// application also unregisters from the bus the regular way; later ones are the window's.
void onActivate(GApplication* application, gpointer data) {
  auto* launch = static_cast<Launch*>(data);
  if (launch->ran) return;
  launch->ran = true;
  (*launch->runWindow)(GTK_APPLICATION(application));
}

void presentWindow(GApplication*, gpointer window) { gtk_window_present(GTK_WINDOW(window)); }

}  // namespace

bool runAsFirstInstance(const std::string& applicationId, const std::function<void(GtkApplication*)>& runWindow) {
  GtkApplication* application = gtk_application_new(applicationId.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application), nullptr, &error)) {
    // The bus is there but refused the name: run on our own rather than not at all.
    g_clear_error(&error);
    g_object_unref(application);
    application = gtk_application_new(applicationId.c_str(), G_APPLICATION_NON_UNIQUE);
  }
  Launch launch{&runWindow};
  g_signal_connect(application, "activate", G_CALLBACK(onActivate), &launch);
  // A remote instance sends the activation to the first one and returns at once.
  (void)g_application_run(G_APPLICATION(application), 0, nullptr);
  g_object_unref(application);
  return launch.ran;
}

void adoptWindow(GtkApplication* application, GtkWindow* window) {
  gtk_application_add_window(application, window);
  g_signal_connect_object(application, "activate", G_CALLBACK(presentWindow), window, G_CONNECT_DEFAULT);
}

}  // namespace tomeliq
