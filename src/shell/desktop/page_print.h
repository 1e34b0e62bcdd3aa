#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace tomeliq {

// Carries out the page's print request (window.print()) through WebKit's print operation on
// A4 paper: GTK's print dialog, modal to `parent`, where the user picks a printer or a PDF
// file; or, when `outputFile` is not empty, straight into that PDF file with no dialog (what a
// test of the window does). UI thread.
void printPage(WebKitPrintOperation* operation, GtkWindow* parent, const std::string& outputFile);

}  // namespace tomeliq
