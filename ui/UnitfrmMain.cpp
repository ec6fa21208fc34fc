#include "ui/UnitfrmMain.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitLocalizer.h"
#include "ui/About.h"
#include "ui/Application.h"

TfrmMain* frmMain = nullptr;

namespace {

// Pixels of exactly this colour are see-through.
const QColor ColourKey(0xFF, 0x00, 0xFF);

QString text(int id) {
    return uiText(DM->Localizer->GetString(id));
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
    initResources();
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(Image1->size());
    const QRect screenArea = screen()->geometry();
    move(screenArea.center() - rect().center());

    openButton_ = {imgbtnOpenETSDB, imgbtnOpenETSDBBD, lblOpenETSDB};
    exportButton_ = {imgbtnExportDB, imgbtnExportDBBD, lblExportDB};
    mouseBindings_ = {
        {imgbtnOpenETSDB,
         {&TfrmMain::imgbtnOpenETSDBMouseDown, &TfrmMain::imgbtnOpenETSDBClick,
          &TfrmMain::imgbtnOpenETSDBMouseUp}},
        {lblOpenETSDB,
         {&TfrmMain::lblOpenETSDBMouseDown, &TfrmMain::lblOpenETSDBClick,
          &TfrmMain::lblOpenETSDBMouseUp}},
        {imgbtnExportDB,
         {&TfrmMain::imgbtnExportDBMouseDown, nullptr, &TfrmMain::imgbtnExportDBMouseUp}},
        {lblExportDB, {&TfrmMain::lblExportDBMouseDown, nullptr, &TfrmMain::lblExportDBMouseUp}},
        {lblOpenFile, {nullptr, &TfrmMain::lblOpenFileClick}},
        {imgAbout, {nullptr, &TfrmMain::Image1DblClick, nullptr, &TfrmMain::Image1DblClick}},
        {imgClose, {nullptr, &TfrmMain::imgCloseClick}},
        {lblToDragForm, {&TfrmMain::lblToDragFormMouseDown}},
    };
    connect(cmdOpenEstDB, &QPushButton::clicked, this,
            [this] { run(&TfrmMain::cmdOpenEstDBClick); });
    connect(cmdExportDB, &QPushButton::clicked, this, [this] { run(&TfrmMain::cmdExportDBClick); });
    connect(cboProjects, &QComboBox::activated, this, [this] { run(&TfrmMain::cboProjectsClick); });
    // Key preview and the class library's mouse rules need every event of the window first.
    qApp->installEventFilter(this);
    FormCreate();
}

TfrmMain::~TfrmMain() {
    qApp->removeEventFilter(this);
}

void TfrmMain::FormCreate() {
    const QBitmap shape = Image1->pixmap().createMaskFromColor(ColourKey, Qt::MaskInColor);
    setMask(shape);
    radDBType->setItemIndex(DBTypeSQLite);
    TranslateForm();
    SetMessage("");
    lblOpenFile->clear();
    lblOpenFile->adjustSize();
}

void TfrmMain::TranslateForm() {
    cmdOpenEstDB->setText(text(100));
    lblOpenETSDB->setText(text(100));
    lblOpenETSDB->setToolTip(lblOpenETSDB->text());
    imgbtnOpenETSDB->setToolTip(lblOpenETSDB->text());
    lblFoundProjects->setText(text(101));
    radDBType->setTitle(text(102));
    cmdExportDB->setText(text(103));
    lblOpenFile->setToolTip(text(123));
    lblExportDB->setText(text(103));
    lblExportDB->setToolTip(text(103));
    imgbtnExportDB->setToolTip(lblExportDB->toolTip());
}

void TfrmMain::SetMessage(const std::string& text) {
    lblMessages->setText(uiText(text));
    lblMessages->adjustSize();
    lblMessages->setVisible(!text.empty());
    // Synchronous, so the status shows before a long operation that follows.
    repaint();
}

void TfrmMain::EnableDisableExportButton() {
    QPalette colours = lblExportDB->palette();
    colours.setColor(QPalette::WindowText,
                     ExportEnabled ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x80, 0x80, 0x80));
    lblExportDB->setPalette(colours);
}

TfrmMain::ImageButton* TfrmMain::imageButton(const std::string& ButtonName) {
    if (ButtonName == "OpenDB") return &openButton_;
    if (ButtonName == "ExportDB" && ExportEnabled) return &exportButton_;
    return nullptr;
}

void TfrmMain::showPressedLook(ImageButton& button, bool pressed) {
    if (button.Pressed == pressed) return;
    button.Pressed = pressed;
    if (pressed) button.PressedFace->move(button.Face->pos() + QPoint(3, 3));
    button.Face->setVisible(!pressed);
    button.PressedFace->setVisible(pressed);
    button.Caption->move(button.Caption->pos() + (pressed ? QPoint(3, 2) : QPoint(-3, -2)));
}

void TfrmMain::MouseDownOnButton(const std::string& ButtonName) {
    if (ImageButton* button = imageButton(ButtonName)) showPressedLook(*button, true);
}

void TfrmMain::MouseUPOnButton(const std::string& ButtonName) {
    ImageButton* button = imageButton(ButtonName);
    if (button == nullptr) return;
    showPressedLook(*button, false);
    repaint();
    emit ButtonAction(QString::fromStdString(ButtonName));
    if (button == &openButton_) {
        OpenDatabase();
    } else {
        ExportDB();
    }
}

void TfrmMain::imgbtnOpenETSDBMouseDown() {
    MouseDownOnButton("OpenDB");
}
void TfrmMain::imgbtnOpenETSDBClick() {
    MouseUPOnButton("OpenDB");
}
void TfrmMain::imgbtnOpenETSDBMouseUp() {}
void TfrmMain::lblOpenETSDBMouseDown() {
    MouseDownOnButton("OpenDB");
}
void TfrmMain::lblOpenETSDBClick() {
    MouseUPOnButton("OpenDB");
}
void TfrmMain::lblOpenETSDBMouseUp() {}
void TfrmMain::imgbtnExportDBMouseDown() {
    MouseDownOnButton("ExportDB");
}
void TfrmMain::imgbtnExportDBMouseUp() {
    MouseUPOnButton("ExportDB");
}
void TfrmMain::lblExportDBMouseDown() {
    MouseDownOnButton("ExportDB");
}
void TfrmMain::lblExportDBMouseUp() {
    MouseUPOnButton("ExportDB");
}
void TfrmMain::cmdOpenEstDBClick() {
    OpenDatabase();
}
void TfrmMain::cmdExportDBClick() {
    ExportDB();
}
void TfrmMain::cboProjectsClick() {}
void TfrmMain::lblOpenFileClick() {}

void TfrmMain::Image1DblClick() {
    SetMessage("");
    AboutBox->exec();
    TranslateForm();
}

void TfrmMain::imgCloseClick() {
    close();
}

void TfrmMain::lblToDragFormMouseDown() {
    captured_ = nullptr;
    awaitingRelease_ = false;
    if (windowHandle() != nullptr) windowHandle()->startSystemMove();
}

void TfrmMain::lblToDragFormMouseEnter() {
    setScreenCursor(Qt::SizeAllCursor);
}
void TfrmMain::lblToDragFormMouseLeave() {
    setScreenCursor(Qt::ArrowCursor);
}

void TfrmMain::FormKeyPress(char Key) {
    if (Key == 27) close();
}

void TfrmMain::FormClose() {
    DM->SaveSettings();
    DM->CloseConnections();
}

void TfrmMain::OpenDatabase() {}
void TfrmMain::ExportDB() {}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // A failure to save keeps the window open, with its error shown.
    if (runHandler([this] { FormClose(); })) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TfrmMain::run(void (TfrmMain::*handler)()) {
    runHandler([this, handler] { (this->*handler)(); });
}

bool TfrmMain::belongsToWindow(QObject* object) const {
    for (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr;
         widget = widget->parentWidget()) {
        if (widget == this) return true;
        // The project list's drop-down is a window of its own; any other window is not ours.
        if (widget->isWindow() && widget->windowType() != Qt::Popup) return false;
    }
    return false;
}

QLabel* TfrmMain::elementAt(const QPointF& globalPosition) const {
    QWidget* widget = childAt(mapFromGlobal(globalPosition).toPoint());
    // A pressed face stands for its button's picture.
    if (widget == openButton_.PressedFace) return openButton_.Face;
    if (widget == exportButton_.PressedFace) return exportButton_.Face;
    auto* element = qobject_cast<QLabel*>(widget);
    return mouseBindings_.contains(element) ? element : nullptr;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            if (!belongsToWindow(watched)) return false;
            auto* key = static_cast<QKeyEvent*>(event);
            const QString typed = key->text();
            const char character = key->key() == Qt::Key_Escape ? 27
                                   : typed.isEmpty()            ? 0
                                                                : typed.front().toLatin1();
            FormKeyPress(character);
            return character == 27;
        }
        case QEvent::ToolTip:
            // Hints are stored on every element but shown for the link label alone.
            return watched != lblOpenFile && belongsToWindow(watched);
        case QEvent::Enter:
        case QEvent::Leave:
            if (watched == lblToDragForm) {
                run(event->type() == QEvent::Enter ? &TfrmMain::lblToDragFormMouseEnter
                                                   : &TfrmMain::lblToDragFormMouseLeave);
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            if (!belongsToWindow(watched)) return false;
            return handleMouse(qobject_cast<QLabel*>(watched), static_cast<QMouseEvent*>(event));
        default:
            return false;
    }
}

// The class library's rules: a left press captures the mouse for its element, which then gets
// the release wherever the pointer is, as a click first when the pointer is still over it; the
// release of any other button goes to the element under the pointer.
bool TfrmMain::handleMouse(QLabel* element, QMouseEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) {
        const auto binding = mouseBindings_.find(element);
        if (binding == mouseBindings_.end()) return false;
        const bool left = event->button() == Qt::LeftButton;
        awaitingRelease_ = true;
        captured_ = left ? element : nullptr;
        clickPending_ = left && event->type() == QEvent::MouseButtonPress;
        const MouseBindings handlers = binding->second;
        if (event->type() == QEvent::MouseButtonDblClick && handlers.DblClick) {
            run(handlers.DblClick);
        }
        if (handlers.MouseDown) run(handlers.MouseDown);
        return true;
    }
    if (!awaitingRelease_) return false;
    awaitingRelease_ = false;
    QLabel* target = captured_;
    captured_ = nullptr;
    const QPointF pointer = event->globalPosition();
    if (event->button() != Qt::LeftButton || target == nullptr) {
        target = elementAt(pointer);
    } else if (clickPending_ && target->rect().contains(target->mapFromGlobal(pointer).toPoint())) {
        if (const auto click = mouseBindings_.at(target).Click) run(click);
    }
    if (target != nullptr) {
        if (const auto mouseUp = mouseBindings_.at(target).MouseUp) run(mouseUp);
    }
    // A press whose release does not act leaves no button looking pressed.
    showPressedLook(openButton_, false);
    showPressedLook(exportButton_, false);
    return true;
}
