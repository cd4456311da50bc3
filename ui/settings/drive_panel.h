#pragma once

#include <functional>
#include <memory>

#include <QWidget>

class QLabel;
class QLineEdit;

namespace services {
class GoogleAuth;
}

namespace ui {
class ThemedButton;
}

namespace ui::settings {

// A Google sign-in over the Drive settings as they are on disk when it is made.
using GoogleAuthFactory = std::function<std::shared_ptr<services::GoogleAuth>()>;

namespace detail {

// The Drive connection. Connected means signed in (a refresh token is known). The filled
// button signs in through the browser ("Connect Google Drive", or "Reconnect" when
// connected) and reads "Waiting for browser…", disabled, while the sign-in runs; its end
// shows a snack bar on the settings page (connected, or the failure's text; nothing once the
// page is gone) and changes nothing else on failure. "Disconnect" signs out. The user's own
// OAuth client (id, and a secret that is only ever shown masked) is saved as they finish
// editing a field and is what sign-in presents. Where the program has a built-in client, a
// text button sets the own client aside for it or puts it back in use, keeping it saved
// either way, and flips only once that is written; without one the own-client fields are
// always open and the footnote explains the setup. Keeps view state only: the running
// sign-in and whether the fields are open. Main thread only.
class DrivePanel final : public QWidget {
 public:
  explicit DrivePanel(GoogleAuthFactory newAuth, QWidget* parent = nullptr);
  ~DrivePanel() override;

  bool busy() const { return busy_; }

 private:
  void buildLayout();
  void sync();
  void signIn();
  void signOut();
  void toggleOwnClient();
  // Saves the fields as the own client when they differ from the saved one (an empty id
  // forgets it) and starts over with a sign-in that presents it.
  void keepOwnClient();
  void fillOwnClientFields();

  GoogleAuthFactory newAuth_;
  std::shared_ptr<services::GoogleAuth> auth_;
  bool busy_ = false;
  bool ownClient_ = false;

  QWidget* ownClientFields_{};
  QLineEdit* clientId_{};
  QLineEdit* clientSecret_{};
  ThemedButton* connect_{};
  ThemedButton* disconnect_{};
  QLabel* connectedDot_{};
  ThemedButton* ownClientToggle_{};
  QLabel* footnote_{};
};

}  // namespace detail
}  // namespace ui::settings
