#include "qt/screenconfig.h"

#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <string>
#include <string_view>
#include <utility>

#include "core/settings_file.h"
#include "qt/ansi.h"
#include "qt/label_fit.h"
#include "qt/typing_limit.h"
#include "ui_screenconfig.h"

Tscreenconfig::Tscreenconfig(std::string settingsFile, QWidget* parent)
    : QDialog(parent),
      settingsFile_(std::move(settingsFile)),
      ui_(std::make_unique<Ui::Tscreenconfig>()) {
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

void Tscreenconfig::FormCreate() {
  SettingsRecord settings = ReadSettingsFile(settingsFile_);
  const FaceOffsets offsets = OffsetsOf(settings);
  caption_ = settings.caption ? std::move(*settings.caption) : std::string(DefaultCaption);
  shownCaption_ = AnsiToText(std::string_view(caption_).substr(0, std::size_t{CaptionFieldLength}));
  ui_->ename->setMaxLength(CaptionFieldLength);
  ui_->ename->setText(shownCaption_);
  ui_->eLocal->setText(QString::number(offsets.LocalOffsetHours));
  // Empty while the face follows UTC, so that saving keeps it so.
  ui_->eUTC->setText(offsets.UtcFollowsUtc ? QString() : QString::number(offsets.UtcOffsetHours));
  ui_->eUTC->setPlaceholderText(QStringLiteral("auto"));

  // After the fields are filled, so that a longer offset from the file stays whole.
  for (QLineEdit* edit : {ui_->ename, ui_->eLocal, ui_->eUTC}) {
    const QVariant limit = edit->property("maxTypedLength");
    if (limit.isValid()) edit->setValidator(new TypingLimit(edit, limit.toInt()));
  }
  ui_->ename->setValidator(new LineBreaksAsSpaces(ui_->ename));
}

void Tscreenconfig::btnOKClick() {
  // Unchanged, the caption is saved as loaded, also where the field holds only its start.
  // Moved rather than copied, and back after the save, so that it is held once.
  const bool captionKept = ui_->ename->text() == shownCaption_;
  SettingsRecord record{captionKept ? std::move(caption_) : TextToAnsi(ui_->ename->text()),
                        TextToAnsi(ui_->eLocal->text()), TextToAnsi(ui_->eUTC->text())};
  const SaveResult result = WriteSettingsFile(settingsFile_, record);
  if (captionKept) caption_ = std::move(*record.caption);
  if (result.ok) {
    accept();
    return;
  }
  // The fields keep what the user typed, to try again after fixing the cause or to cancel.
  const QString fileName = QFile::decodeName(QByteArray::fromStdString(settingsFile_));
  QMessageBox::warning(this, windowTitle(),
                       QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.") +
                           QLatin1Char('\n') + fileName + QLatin1Char('\n') +
                           QString::fromStdString(result.error));
}

void Tscreenconfig::Button2Click() {
  reject();
}
