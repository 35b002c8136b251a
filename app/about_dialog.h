#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vestra {

class StaticText;

// The About box, built from dialog template 100: the icon, the name and
// version, a notice line and a contact line, and OK. It has no fields; OK and
// Enter end it with the confirm result, Esc and the close box with the cancel
// result, and nobody looks at the result.
class AboutDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 100;
  static constexpr int kOkId = 1;

  explicit AboutDialog(QWidget* owner = nullptr);

  void setVisible(bool visible) override;

 private:
  void LayOutFromTemplate();

  QLabel* iconLabel;
  StaticText* versionLine;
  StaticText* noticeLine;
  StaticText* contactLine;
  QPushButton* okButton;
};

}  // namespace vestra
