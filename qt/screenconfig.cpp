#include "qt/screenconfig.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <string>
#include <utility>

#include "core/settings_file.h"
#include "qt/field_validators.h"
#include "qt/label_fit.h"
#include "ui_screenconfig.h"

Tscreenconfig::Tscreenconfig(std::string settingsFile, DialogLanguage language, QWidget* parent)
    : QDialog(parent),
      settingsFile_(std::move(settingsFile)),
      language_(language),
      ui_(std::make_unique<Ui::Tscreenconfig>()) {
  // The form's own texts are the German ones; English comes from the program's resources.
  if (language_ == DialogLanguage::English &&
      translator_.load(QStringLiteral(":/dualclock/translations/dualclock_en.qm"))) {
    QCoreApplication::installTranslator(&translator_);
  }
  ui_->setupUi(this);
  CondenseFontToFitLabels(this);
  // A fixed-size dialog frame: title bar and close box, nothing to maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  connect(ui_->btnOK, &QPushButton::clicked, this, &Tscreenconfig::btnOKClick);
  connect(ui_->Button2, &QPushButton::clicked, this, &Tscreenconfig::Button2Click);
  FormCreate();
}

Tscreenconfig::~Tscreenconfig() = default;

namespace {

QString Text(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

std::u16string Text(const QLineEdit* edit) {
  return edit->text().toStdU16String();
}

}  // namespace

void Tscreenconfig::FormCreate() {
  SettingsRecord settings = ReadSettingsFile(settingsFile_);
  shown_ = FieldsFromRecord(settings);
  caption_ = settings.caption ? std::move(*settings.caption) : std::string(DefaultCaption);
  ui_->ename->setMaxLength(static_cast<int>(CaptionFieldLength));
  ui_->ename->setText(Text(shown_.caption));
  ui_->eLocal->setText(Text(shown_.local));
  // Empty while the face follows UTC, so that saving keeps it so.
  ui_->eUTC->setText(Text(shown_.utc));
  ui_->eUTC->setPlaceholderText(tr("auto"));

  // After the fields are filled, so that a longer offset from the file stays whole.
  for (QLineEdit* edit : {ui_->eLocal, ui_->eUTC}) edit->setValidator(new OffsetValidator(edit));
  ui_->ename->setValidator(new LineBreaksAsSpaces(ui_->ename));
}

void Tscreenconfig::btnOKClick() {
  const SettingsRecord record =
      RecordFromFields({Text(ui_->ename), Text(ui_->eLocal), Text(ui_->eUTC)}, shown_, caption_);
  const SaveResult result = WriteSettingsFile(settingsFile_, record);
  if (result.ok) {
    accept();
    return;
  }
  // The fields keep what the user typed, to try again after fixing the cause or to cancel.
  QMessageBox::warning(
      this, windowTitle(),
      QString::fromStdString(SaveFailedMessage(language_, settingsFile_, result.error)));
}

void Tscreenconfig::Button2Click() {
  reject();
}
