/*
 * Runs the embedded page in one GTK window and answers the calls it posts. run prepares the token
 * and the display, runWindow builds the window and view and stays in the GTK main loop until
 * finishClose quits it. A posted call is checked on the UI thread, worked on by a runner thread,
 * and answered on the UI thread again. Closing moves phase_ forward step by step: the page saves
 * first, then running calls get a limited time to end. Timers, signals and WebKit callbacks all
 * meet in phase_, which makes late or repeated ones harmless to the order of the close.
 */
#include "shell/desktop/desktop_shell.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <optional>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/bridge_dispatch.h"
#include "desktop/font_stack_style.h"
#include "desktop/japanese_font.h"
#include "shell/bridge/call_runner.h"
#include "shell/bridge/session_token.h"
#include "shell/desktop/application_instance.h"
#include "shell/desktop/bridge_message.h"
#include "shell/desktop/bridge_script.h"
#include "shell/desktop/editing_keys.h"
#include "shell/desktop/external_opener.h"
#include "shell/desktop/gtk_file_dialogs.h"
#include "shell/desktop/input_method_setup.h"
#include "shell/desktop/navigation_policy.h"
#include "shell/desktop/page_events.h"
#include "shell/desktop/toplevel_input_method.h"
#include "shell/desktop/page_print.h"
#include "shell/embedded_page.h"

namespace tomeliq {
namespace {

using Clock = std::chrono::steady_clock;
// A close the user asked for may wait for a slow disk; one the session asks for (a logout, a
// shutdown) must be over before the session gives up on us and kills the process.
struct CloseWaits {
  // Time for the page's before-close script, counted from beginClose; onBeforeCloseTimeout moves
  // on after it.
  std::chrono::milliseconds beforeClose;
  // Time for calls still in flight, counted afresh from startDrain.
  std::chrono::milliseconds runningCalls;
};
// The two waits follow each other, so a close by the user takes up to about 10 s and one by the
// session about 2 s. The page may spend 3 s of the first 5 s waiting for queued keys, which leaves
// 2 s for saving.
constexpr CloseWaits kUserCloseWaits{std::chrono::seconds(5), std::chrono::seconds(5)};
constexpr CloseWaits kSessionEndWaits{std::chrono::milliseconds(1500), std::chrono::milliseconds(500)};

// Calls the page may have running at once; more wait their turn.
constexpr size_t kCallThreads = 8;

// Calls in flight, shared with the worker threads, which may outlive the window.
struct CallCounter {
  // Goes up in onScriptMessage before a call is queued and down in onAnswerReady after its reply,
  // so calls that wait for a thread count too.
  std::atomic<int> running{0};
};

// The static members are C callbacks that get the shell back from their data pointer. The object
// must therefore outlive each source and signal connected with `this`, which is why finishClose
// and runWindow take timers and signal sources down before run returns.
class DesktopShell final : public ShellControl {
 public:
  DesktopShell(std::shared_ptr<App> app, const DesktopShellOptions& options)
      : app_(std::move(app)), options_(options), calls_(std::make_shared<CallCounter>()), runner_(kCallThreads) {}

  Result<ShellEnd> run(const WindowSettings& settings);

  void runScript(const std::string& body, std::function<void(Result<std::string>)> done) override;
  void requestClose() override { beginClose(kUserCloseWaits); }

 private:
  // Moves forward only. beginClose or fail leaves Running, startDrain leaves Flushing, and
  // finishClose sets Done, from Draining or, on a repeated end signal, straight from Flushing.
  enum class Phase { Running, Flushing, Draining, Done };

  // One call on its way from the UI thread to a worker and back. onScriptMessage allocates it, the
  // worker fills in text, and onAnswerReady frees it. It holds its own references to reply and
  // context, because the answer comes after the signal handler has returned.
  struct Answer {
    DesktopShell* shell;
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    std::string method;
    std::string text;
  };

  Result<ShellEnd> runWindow(const WindowSettings& settings, GtkApplication* application);
  void buildWindow(const WindowSettings& settings);
  void buildWebView(const WindowSettings& settings);
  void fail(std::string message);

  void beginClose(const CloseWaits& waits);
  void startDrain();
  void finishClose();

  static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data);
  static gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer data);
  static gboolean onAnswerReady(gpointer data);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data);
  // A null widget tells WebKit that no view was made, so a script's request for a new window opens
  // nothing.
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
  // TRUE keeps WebKit from showing its own context menu.
  static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
  }
  // TRUE marks the print as handled, so WebKit does not put up its own dialog as well.
  static gboolean onPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
    auto* self = static_cast<DesktopShell*>(data);
    printPage(operation, GTK_WINDOW(self->window_), self->options_.printToFile);
    return TRUE;
  }
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean onKeyPress(GtkWidget*, GdkEvent* event, gpointer data);
  static void onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data);
  static void onBeforeCloseDone(GObject* source, GAsyncResult* result, gpointer data);
  static gboolean onBeforeCloseTimeout(gpointer data);
  static gboolean onDrainTick(gpointer data);
  static gboolean onEndSignal(gpointer data);

  std::shared_ptr<App> app_;
  DesktopShellOptions options_;
  std::string token_;
  std::shared_ptr<CallCounter> calls_;
  CallRunner runner_;
  std::shared_ptr<GtkFileDialogs> dialogs_;
  std::shared_ptr<PageEvents> events_;

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;

  // Set in run before the view exists. buildWebView installs the input method context by it and
  // finishClose releases that context by it, so it must not change in between.
  bool ximWithServer_ = false;
  Phase phase_ = Phase::Running;
  // Key presses let through to the view since the start; beginClose hands the total to the page,
  // which compares it with its own keydown count.
  gint64 keysSent_ = 0;
  // Set once by fail; when present, runWindow returns it as the error instead of a ShellEnd.
  std::optional<std::string> failure_;
  // Made by beginClose only, so it stays null when the close starts in fail.
  GCancellable* beforeCloseCancel_ = nullptr;
  // Zero means no timer is pending, here and in drainTimer_. A callback that is about to end its
  // own source sets the id to zero first, so that nobody removes the source a second time.
  guint beforeCloseTimer_ = 0;
  guint drainTimer_ = 0;
  CloseWaits waits_ = kUserCloseWaits;
  Clock::time_point drainDeadline_;
  std::vector<guint> signalSources_;
};

void DesktopShell::buildWindow(const WindowSettings& settings) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, settings.title.c_str());
  gtk_window_set_icon_name(window, settings.iconName.c_str());
  gtk_window_set_default_size(window, settings.width, settings.height);
  GdkGeometry hints{};
  hints.min_width = settings.minWidth;
  hints.min_height = settings.minHeight;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, TRUE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);

  char css[96];
  // Two hex digits for each colour part: 18, 52, 86 becomes #123456. The finished rule is 37
  // characters long, well within the buffer.
  std::snprintf(css, sizeof css, "window { background-color: #%02X%02X%02X; }", settings.backgroundRed,
                settings.backgroundGreen, settings.backgroundBlue);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context keeps its own reference to the provider.
  g_object_unref(provider);

  g_signal_connect(window_, "delete-event", G_CALLBACK(&DesktopShell::onDelete), this);
}

// The context and the content manager are fixed when a view is constructed, so the scheme, script,
// style sheet and message handler are all set up on them first. token_ must be filled by then, as
// the script text contains it.
void DesktopShell::buildWebView(const WindowSettings& windowSettings) {
  // Ephemeral: the report files and the settings file are the only state kept on disk.
  context_ = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context_, std::string(kAppScheme).c_str(), &DesktopShell::onSchemeRequest,
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  // Counts the scheme as secure, as https is, so that the page is not treated as insecure content;
  // the next call lets cross-origin requests be made to it.
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kAppScheme).c_str());

  content_ = webkit_user_content_manager_new();
  const std::string script = buildBridgeScript(boundMethodNames(), token_);
  // Injected at document start, so the bridge is there before the page's own scripts run, and into
  // the top frame only, so that embedded frames do not receive the token.
  WebKitUserScript* userScript = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, userScript);
  webkit_user_script_unref(userScript);
  // The installed Japanese family heads the page's font lists: the families they name first
  // are Windows' own, and each text would fall through the list to find its glyphs.
  if (const std::string fonts = fontStackStyleSheet(japaneseFontFamily()); !fonts.empty()) {
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(fonts.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content_, sheet);
    webkit_user_style_sheet_unref(sheet);
  }
  // The detail after "::" has to equal kBridgeHandlerName, or the signal never fires for our
  // handler. It is connected before the handler is registered, so no message can come in between
  // and be missed.
  g_signal_connect(content_, "script-message-with-reply-received::tomeliq", G_CALLBACK(&DesktopShell::onScriptMessage),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content_, std::string(kBridgeHandlerName).c_str(), nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(
      settings, options_.hardwareAcceleration ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                              : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  // The new view has a floating reference, which the gtk_container_add at the end takes over;
  // destroying the window therefore releases it. context_ and content_ keep a reference of ours
  // until runWindow drops it.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_,
                                       "settings", settings, nullptr));
  g_object_unref(settings);

  // Opaque, so the window shows this colour, not black or white, until the page has drawn.
  GdkRGBA background{windowSettings.backgroundRed / 255.0, windowSettings.backgroundGreen / 255.0,
                     windowSettings.backgroundBlue / 255.0, 1.0};
  webkit_web_view_set_background_color(view_, &background);

  // xim with a server would make the view's window native, which the view never paints again.
  if (ximWithServer_) {
    WebKitInputMethodContext* input = newToplevelInputMethodContext(GTK_WIDGET(view_));
    webkit_web_view_set_input_method_context(view_, input);
    // The view holds its own reference from here on.
    g_object_unref(input);
  }

  g_signal_connect(view_, "decide-policy", G_CALLBACK(&DesktopShell::onDecidePolicy), this);
  g_signal_connect(view_, "print", G_CALLBACK(&DesktopShell::onPrint), this);
  g_signal_connect(view_, "create", G_CALLBACK(&DesktopShell::onCreate), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(&DesktopShell::onKeyPress), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(&DesktopShell::onContextMenu), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(&DesktopShell::onLoadFailed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&DesktopShell::onWebProcessTerminated), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

// Does what must come before a window: the token for the bridge script, the program names before
// GTK opens the display, and the choice of input method. Each failure up to here returns as an
// error, with no window made.
Result<ShellEnd> DesktopShell::run(const WindowSettings& settings) {
  Result<std::string> token = newSessionToken();
  if (!token) return std::unexpected(token.error());
  token_ = std::move(*token);
  g_set_prgname(settings.programName.c_str());
  gdk_set_program_class(settings.windowClass.c_str());
  // The _check form returns FALSE where gtk_init would end the process, so the caller can report
  // the missing display.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return tomeliq::fail(std::string("cannot open display: ") + (display != nullptr ? display : "(DISPLAY is not set)"));
  }
  ximWithServer_ = chooseInputMethod();

  // Filled by the callback alone, so it stays empty when another instance took over. The
  // dereference below relies on the callback having run whenever runAsFirstInstance returns true.
  std::optional<Result<ShellEnd>> end;
  const bool first = runAsFirstInstance(settings.applicationId,
                                        [&](GtkApplication* application) { end = runWindow(settings, application); });
  if (!first) return ShellEnd::HandedOver;
  return *end;
}

// Builds, runs and takes down the window. The dialogs need window_ and the events need view_, so
// both come after the builders and before the App gets them through its context.
Result<ShellEnd> DesktopShell::runWindow(const WindowSettings& settings, GtkApplication* application) {
  buildWindow(settings);
  adoptWindow(application, GTK_WINDOW(window_));
  buildWebView(settings);
  dialogs_ = std::make_shared<GtkFileDialogs>(GTK_WINDOW(window_));
  events_ = std::make_shared<PageEvents>(view_);
  gtk_widget_show_all(window_);

  webkit_web_view_load_uri(view_, std::string(kAppPageUri).c_str());

  std::shared_ptr<App> app = app_;
  std::shared_ptr<ShellContext> handle = std::make_shared<DesktopShellContext>(dialogs_, events_);
  // The App starts on its own thread so that the main loop can already draw the window and load
  // the page. The lambda holds its own shared pointers to the App and the context.
  std::thread startup([app, handle] { app->startup(handle); });

  // A logout or shutdown ends the program as a close does: the page saves what was typed.
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    signalSources_.push_back(g_unix_signal_add(signal, &DesktopShell::onEndSignal, this));
  }

  // gtk_main_quit only ends a loop that is running. If the close were already over, a loop entered
  // now would have nothing left to stop it.
  if (phase_ != Phase::Done) gtk_main();

  // These sources carry a raw pointer to the shell and keep themselves alive, so they have to be
  // removed by hand.
  for (const guint source : signalSources_) g_source_remove(source);
  // Joined before stopWatching, so that startup is no longer at work on the App when it is told to
  // stop.
  startup.join();
  app_->stopWatching();
  // The events and dialogs were built on the view and the window, so they are dealt with before
  // gtk_widget_destroy takes both away.
  events_->detach();
  if (dialogs_) dialogs_->closeWindow();
  gtk_widget_destroy(window_);
  g_object_unref(content_);
  g_object_unref(context_);
  if (beforeCloseCancel_ != nullptr) g_object_unref(beforeCloseCancel_);

  if (failure_) return tomeliq::fail(*failure_);
  // Above zero when the drain ran out of time or a repeated end signal cut it short. main then
  // leaves without running destructors.
  return calls_->running.load() == 0 ? ShellEnd::Clean : ShellEnd::CallsStillRunning;
}

// Ends the program because the page itself is broken. It skips the before-close script, which
// needs a working page, and goes straight to the drain with the default waits_, so up to 5 s for
// running calls. Only the first failure while Running is kept; later ones, and those during a
// close, are dropped.
void DesktopShell::fail(std::string message) {
  if (failure_ || phase_ != Phase::Running) return;
  failure_ = std::move(message);
  // A running call may be writing a report: let it end, as on a close.
  phase_ = Phase::Flushing;
  dialogs_->closeWindow();
  startDrain();
}

void DesktopShell::onSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const EmbeddedFile* file = nullptr;
  if (uri != nullptr && isAppUri(uri)) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A URI without a path is looked up as "/", the same as the root.
    file = findEmbeddedFile(path != nullptr && *path != '\0' ? path : "/");
  }
  if (file == nullptr) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri != nullptr ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The bytes live in the binary for the whole run: no copy, nothing to free.
  GInputStream* stream = g_memory_input_stream_new_from_data(file->bytes.data(),
                                                             static_cast<gssize>(file->bytes.size()), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(file->bytes.size()));
  const std::string mediaType(file->mediaType);
  webkit_uri_scheme_response_set_content_type(response, mediaType.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request has its own reference to the response, and the response to the stream, so ours can
  // go.
  g_object_unref(response);
  g_object_unref(stream);
}

// Accepts a call only if the view is on the app's page, the value is a string, it splits into
// three parts and its token matches. Each refusal gives the same text, so the reply does not tell
// which check failed. Accepted calls are answered later, through onAnswerReady.
gboolean DesktopShell::onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                       gpointer data) {
  auto* self = static_cast<DesktopShell*>(data);
  const char* pageUri = webkit_web_view_get_uri(self->view_);
  if (pageUri == nullptr || !isAppUri(pageUri) || !jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "refused: the call did not come from the app's page");
    return TRUE;
  }
  gchar* raw = jsc_value_to_string(value);
  const std::string text = raw != nullptr ? raw : "";
  g_free(raw);
  // The parts are views into text, so the method and arguments are copied into strings before they
  // go to another thread.
  const auto message = parseBridgeMessage(text);
  if (!message || !tokensEqual(self->token_, message->token)) {
    webkit_script_message_reply_return_error_message(reply, "refused: the call did not come from the app's page");
    return TRUE;
  }

  auto* answer = new Answer{self, webkit_script_message_reply_ref(reply),
                            JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))), std::string(message->method), {}};
  // Each increment is matched by the one decrement in onAnswerReady, which also runs when the call
  // cannot be queued. A missed decrement would make each close wait out the whole drain.
  self->calls_->running.fetch_add(1);
  std::shared_ptr<App> app = self->app_;
  // The task owns a shared pointer to the App and its own copy of the arguments, so it needs
  // nothing from this stack frame.
  const bool queued = self->runner_.submit([app, answer, args = std::string(message->argsJson)] {
    auto result = dispatchCall(*app, answer->method, args);
    answer->text = result ? bridgeAnswerForResult(*result) : bridgeAnswerForError(result.error().message);
    // The reply belongs to the UI thread; the count drops only once the answer is handed back.
    g_main_context_invoke(nullptr, &DesktopShell::onAnswerReady, answer);
  });
  // The task will not run, so the answer is still ours: it is filled with an error and completed
  // right here, on the UI thread.
  if (!queued) {
    answer->text = bridgeAnswerForError("cannot start the call " + answer->method);
    onAnswerReady(answer);
  }
  return TRUE;
}

gboolean DesktopShell::onAnswerReady(gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  // Passed with its length, not as a C string, so a zero byte in the text would not cut it short.
  GBytes* bytes = g_bytes_new(answer->text.data(), answer->text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(answer->context, bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(answer->reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(answer->reply);
  g_object_unref(answer->context);
  DesktopShell* self = answer->shell;
  self->calls_->running.fetch_sub(1);
  // The callback gets the shell as a ShellControl and may ask for the close from here. It is left
  // out once a close has begun, and it reads answer->method, so the delete has to follow it.
  if (self->options_.onCallAnswered && self->phase_ == Phase::Running) self->options_.onCallAnswered(answer->method, *self);
  delete answer;
  // Must not be repeated: a second run would use the freed answer.
  return G_SOURCE_REMOVE;
}

// Sorts each navigation into allowed, opened outside, or refused, with decideNavigation making the
// choice.
gboolean DesktopShell::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer) {
  // FALSE leaves responses to WebKit's default. They must leave here, because the cast below fits
  // only navigation and new-window decisions.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  NavigationTrigger trigger = NavigationTrigger::Other;
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: trigger = NavigationTrigger::LinkClicked; break;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: trigger = NavigationTrigger::BackForward; break;
    default: break;
  }
  NavigationVerdict verdict =
      decideNavigation(uri != nullptr ? uri : "", trigger, webkit_navigation_action_is_user_gesture(action));
  // A new window is never opened, not even on the app's own page.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && verdict == NavigationVerdict::Allow) {
    verdict = NavigationVerdict::Refuse;
  }
  switch (verdict) {
    case NavigationVerdict::Allow: webkit_policy_decision_use(decision); break;
    case NavigationVerdict::OpenExternally:
      webkit_policy_decision_ignore(decision);
      // Nothing on the page waits for this; a failure to start the browser just opens nothing.
      (void)openExternally(uri);
      break;
    case NavigationVerdict::Refuse: webkit_policy_decision_ignore(decision); break;
  }
  // TRUE says the decision has been made, so WebKit does not apply its own on top.
  return TRUE;
}

void DesktopShell::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<DesktopShell*>(data);
  // A refused navigation also ends as a failed load; only the app's page failing matters.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    return;
  }
  // Failures of other URIs are no reason to end the program, and one that arrives during a close
  // no longer matters.
  if (uri == nullptr || !isAppUri(uri) || self->phase_ != Phase::Running) return;
  self->fail(std::string("the page could not be loaded: ") + error->message);
}

void DesktopShell::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<DesktopShell*>(data);
  // The process may also end while the window is closing; that is not reported as a failure.
  if (self->phase_ != Phase::Running) return;
  self->fail(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the web view ran out of memory"
                                                                : "the web view stopped unexpectedly");
}

// Returns FALSE to let a key go on to the view and TRUE to keep it. Three letters followed by an
// undo carried out here leave keysSent_ at 3, the number of keydown events the page should see.
gboolean DesktopShell::onKeyPress(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<DesktopShell*>(data);
  // The close waits until the page has seen every key passed on; one the window handles
  // itself never reaches the page, so it is not counted.
  const auto passOn = [self] {
    ++self->keysSent_;
    return FALSE;
  };
  const GdkEventKey& key = event->key;
  const KeyModifiers modifiers{.control = (key.state & GDK_CONTROL_MASK) != 0,
                               .shift = (key.state & GDK_SHIFT_MASK) != 0,
                               .alt = (key.state & GDK_MOD1_MASK) != 0,
                               .super = (key.state & (GDK_SUPER_MASK | GDK_META_MASK)) != 0};
  // WebKitGTK binds cut, copy, paste and select all, but not undo and redo.
  const EditingKeyCommand command = editingKeyCommand(key.keyval, modifiers);
  if (command == EditingKeyCommand::None) return passOn();  // the web view handles it as usual
  WebKitEditorState* state = webkit_web_view_get_editor_state(self->view_);
  if (command == EditingKeyCommand::Undo) {
    // With nothing to undo the key goes to the page like any other, and is counted.
    if (!webkit_editor_state_is_undo_available(state)) return passOn();
    webkit_web_view_execute_editing_command(self->view_, WEBKIT_EDITING_COMMAND_UNDO);
  } else {
    if (!webkit_editor_state_is_redo_available(state)) return passOn();
    webkit_web_view_execute_editing_command(self->view_, WEBKIT_EDITING_COMMAND_REDO);
  }
  return TRUE;
}

gboolean DesktopShell::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<DesktopShell*>(data)->beginClose(kUserCloseWaits);
  return TRUE;  // the window goes only once the page has saved
}

// GLib calls this from the main loop and not inside the signal handler itself, so it may use GTK
// and the shell's state. A signal that arrives during a close the user began also counts as a
// repeat and ends the wait at once.
gboolean DesktopShell::onEndSignal(gpointer data) {
  auto* self = static_cast<DesktopShell*>(data);
  if (self->phase_ == Phase::Running) {
    self->beginClose(kSessionEndWaits);
  } else {
    // Asked again while closing: the sender wants us gone now.
    self->finishClose();
  }
  // The source has to stay for a second signal, and runWindow removes it by its id later.
  return G_SOURCE_CONTINUE;
}

// Starts the orderly close by asking the page to save. Only the first request counts, and its
// waits stay in force. Whichever comes first, the script's end or the timer, calls startDrain.
void DesktopShell::beginClose(const CloseWaits& waits) {
  if (phase_ != Phase::Running) return;
  phase_ = Phase::Flushing;
  waits_ = waits;
  // A chooser left open would hold its call, and the close, for the whole wait.
  dialogs_->closeWindow();
  beforeCloseCancel_ = g_cancellable_new();
  const std::string body = beforeCloseCallBody();
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  // "x" is the GVariant code for a 64-bit signed integer and reads a gint64 from the argument
  // list, so keysSent_ must keep that type.
  g_variant_dict_insert(&arguments, "keysSent", "x", keysSent_);
  webkit_web_view_call_async_javascript_function(view_, body.c_str(), -1, g_variant_dict_end(&arguments), nullptr,
                                                 nullptr, beforeCloseCancel_, &DesktopShell::onBeforeCloseDone, this);
  beforeCloseTimer_ =
      g_timeout_add(static_cast<guint>(waits_.beforeClose.count()), &DesktopShell::onBeforeCloseTimeout, this);
}

void DesktopShell::onBeforeCloseDone(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value != nullptr) g_object_unref(value);
  // Any other error, such as a save function that threw, still leads to the drain: a page that
  // cannot save does not keep the window open. On cancellation data must not be touched.
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  g_clear_error(&error);
  if (cancelled) return;  // the timeout already moved on, and the shell may be gone
  static_cast<DesktopShell*>(data)->startDrain();
}

gboolean DesktopShell::onBeforeCloseTimeout(gpointer data) {
  auto* self = static_cast<DesktopShell*>(data);
  // Cleared before startDrain, which would otherwise remove the very source that is being
  // dispatched.
  self->beforeCloseTimer_ = 0;
  self->startDrain();
  return G_SOURCE_REMOVE;
}

void DesktopShell::startDrain() {
  // The script's end, the timeout and fail all come here; the first one in takes the phase on, and
  // the others stop at this line.
  if (phase_ != Phase::Flushing) return;
  phase_ = Phase::Draining;
  if (beforeCloseTimer_ != 0) {
    g_source_remove(beforeCloseTimer_);
    beforeCloseTimer_ = 0;
  }
  // After a timeout this makes the pending script call finish as cancelled. After fail the pointer
  // is null, which GLib accepts.
  g_cancellable_cancel(beforeCloseCancel_);
  drainDeadline_ = Clock::now() + waits_.runningCalls;
  if (calls_->running.load() == 0) {
    finishClose();
    return;
  }
  // Looks at the count every 10 ms, so a last answer given after 34 ms ends the drain at about 40
  // ms.
  drainTimer_ = g_timeout_add(10, &DesktopShell::onDrainTick, this);
}

gboolean DesktopShell::onDrainTick(gpointer data) {
  auto* self = static_cast<DesktopShell*>(data);
  if (self->phase_ != Phase::Draining) return G_SOURCE_REMOVE;
  if (self->calls_->running.load() == 0 || Clock::now() >= self->drainDeadline_) {
    // This source ends by its return value, so finishClose must not find its id and remove it too.
    self->drainTimer_ = 0;
    self->finishClose();
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

// The last step of each close, run once. It stops the timers, cancels the script call and hides
// the window, and leaves destroying it to runWindow, after gtk_main has returned.
void DesktopShell::finishClose() {
  if (phase_ == Phase::Done) return;
  phase_ = Phase::Done;
  // Nothing may call back into the shell once it is gone.
  if (beforeCloseTimer_ != 0) g_source_remove(beforeCloseTimer_);
  if (drainTimer_ != 0) g_source_remove(drainTimer_);
  beforeCloseTimer_ = drainTimer_ = 0;
  if (beforeCloseCancel_ != nullptr) g_cancellable_cancel(beforeCloseCancel_);
  // Before the window is hidden: the XIM server may drop its input context once it is unmapped.
  if (ximWithServer_) releaseToplevelInputMethod(webkit_web_view_get_input_method_context(view_));
  gtk_widget_hide(window_);
  gtk_main_quit();
}

// Runs body as the body of an async function in the page, so it has to return its value, and a
// returned promise is waited for. done gets the value as JSON text, or the script's error.
void DesktopShell::runScript(const std::string& body, std::function<void(Result<std::string>)> done) {
  // Moved to the heap because the result arrives after this function has returned. The unique_ptr
  // in the completion handler frees it on both ways out.
  auto* callback = new std::function<void(Result<std::string>)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(Result<std::string>)>> done(
            static_cast<std::function<void(Result<std::string>)>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          std::string message = error != nullptr ? error->message : "script failed";
          g_clear_error(&error);
          (*done)(tomeliq::fail(message));
          return;
        }
        gchar* json = jsc_value_to_json(value, 0);
        // A result with no JSON form, such as undefined, is reported as null.
        std::string text = json != nullptr ? json : "null";
        g_free(json);
        g_object_unref(value);
        (*done)(text);
      },
      callback);
}

}  // namespace

// Blocks until the window has closed, or returns HandedOver without building one when another
// instance took over. The shell lives on this stack frame, so callbacks may point to it only while
// run is active.
Result<ShellEnd> runDesktopShell(const std::shared_ptr<App>& app, const WindowSettings& settings,
                                 const DesktopShellOptions& options) {
  DesktopShell shell(app, options);
  return shell.run(settings);
}

}  // namespace tomeliq
