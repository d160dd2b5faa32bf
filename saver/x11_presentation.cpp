/*
 * Opens the X connection, then hands it to the hosted presentation when a host is given, else to
 * the full-screen one.
 */
#include "saver/x11_presentation.h"

#include "saver/x11_connection.h"
#include "saver/x11_fullscreen.h"
#include "saver/x11_hosted.h"

std::unique_ptr<X11Presentation> X11Presentation::Connect(std::optional<Host> host,
                                                          std::string* error) {
  std::unique_ptr<X11Connection> connection = X11Connection::Open(error);
  if (!connection) return nullptr;
  // A host window of 0, meaning the root window, is passed on as it is.
  if (host) return X11Hosted::Create(std::move(connection), host->window, error);
  return X11FullScreen::Create(std::move(connection), error);
}
