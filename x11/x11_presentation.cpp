/*
 * Opens the X connection and chooses the presentation: hosted when a Host is given, full screen
 * otherwise.
 */
#include "x11/x11_presentation.h"

#include "x11/x11_connection.h"
#include "x11/x11_fullscreen.h"
#include "x11/x11_hosted.h"

std::unique_ptr<X11Presentation> X11Presentation::Connect(std::optional<Host> host,
                                                          std::string* error, Failure* failure,
                                                          xcb_connection_t* made,
                                                          int screenNumber) {
  std::unique_ptr<X11Connection> connection = X11Connection::Open(error, made, screenNumber);
  if (!connection) {
    // failure tells the caller which way it went wrong: no connection at all, or a connection on
    // which the chosen presentation could not be made. error holds the reason either way.
    if (failure != nullptr) *failure = Failure::NoServer;
    return nullptr;
  }
  std::unique_ptr<X11Presentation> p =
      host ? X11Hosted::Create(std::move(connection), host->window, error)
           : X11FullScreen::Create(std::move(connection), error);
  if (!p && failure != nullptr) *failure = Failure::Unusable;
  return p;
}
