/*
 * Builds the column of buttons and logos in the camera panel and turns clicks and changed values
 * into the panel's own signals. The constructor does nearly all the work: it creates the buttons,
 * connects them, lays them out and last gives the large ones their shared look. The two value
 * buttons also work the other way, since the show methods write the camera's values into them, so
 * their pointers are kept while the other buttons live on as child widgets.
 */
#include "common/camera_control.h"

#include "common/value_button.h"
#include "common/vertical_label.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace all {

namespace {

constexpr int kButtonSize = 128;
constexpr QSize kLogoSize(128, 60);

const char* const kButtonStyle = "QPushButton { border: 2px solid #8f8f91; border-radius: 20px; "
                                 "min-width: 128px; min-height: 128px; }"
                                 "QPushButton:hover:!pressed { border: 4px solid #ff0000; }"
                                 "QPushButton:pressed { border: 4px solid #ffff00; }"
                                 "QPushButton:checked { border: 4px solid #ffff00; }";

QPushButton* iconButton(const QString& iconPath, QWidget* parent) {
    return new QPushButton(QIcon(iconPath), QString(), parent);
}

// The icon gets the button's full size, since it would otherwise be drawn at the style's small
// default. The value buttons come through here too, as they are push buttons.
void applyButtonLook(QPushButton* button) {
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(kButtonSize, kButtonSize));
    button->setFlat(true);
    button->setStyleSheet(QString::fromLatin1(kButtonStyle));
}

// The open-photo button stands beside the photograph button, as tall and
// narrow, its text running down like the focus button's value: beside rather
// than below, so the panel keeps its height and still fits a 1080-row screen.
constexpr QSize kOpenPhotoButtonSize(40, 128);
const char* const kOpenPhotoButtonStyle = "QPushButton { border: 2px solid #8f8f91; border-radius: 10px; }"
                                          "QPushButton:hover:!pressed { border: 2px solid #ff0000; }"
                                          "QPushButton:pressed { border: 2px solid #ffff00; }";

// A push button draws its text horizontally, so this one has no text of its own: a vertical label
// in a margin-free layout shows it, and the tooltip repeats it.
QPushButton* narrowButton(const QString& objectName, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(text);
    button->setFixedSize(kOpenPhotoButtonSize);
    button->setStyleSheet(QString::fromLatin1(kOpenPhotoButtonStyle));
    auto* label = new VerticalLabel(button);
    label->setText(text);
    QFont font = label->font();
    font.setPointSize(11);
    label->setFont(font);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 0, Qt::AlignCenter);
    return button;
}

// The label has no parent yet; adding it to the panel's layout gives it one, which then deletes
// it. Scaling first fits the picture inside 128x60 in proportion: a 256x60 logo becomes 128x30.
QLabel* logoLabel(const QString& path) {
    auto* label = new QLabel;
    const QPixmap logo(path);
    if (!logo.isNull()) // a missing logo leaves the label empty
        label->setPixmap(logo.scaled(kLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setScaledContents(true);
    return label;
}

} // namespace

CameraControl::CameraControl(QWidget* parent)
    : QWidget(parent) {
    QPushButton* imageButton = iconButton(QStringLiteral(":/stereo3.png"), this);
    QPushButton* modelButton = iconButton(QStringLiteral(":/3D.png"), this);
    QPushButton* cursorButton = iconButton(QStringLiteral(":/3Dcursor.png"), this);
    QPushButton* closeButton = iconButton(QStringLiteral(":/close.png"), this);
    QPushButton* openPhoto =
        narrowButton(QStringLiteral("openPhotoButton"), QStringLiteral("Open Photo"), this);
    // Beside the model button, as the open-photo button is beside the photograph's.
    QPushButton* modelSize =
        narrowButton(QStringLiteral("modelSizeButton"), QStringLiteral("Model Size"), this);
    auto* disparityButton =
        new ValueButton(QIcon(QStringLiteral(":/b.png")), true, {0.0f, 1.0f}, 0.06f, this);
    auto* focusButton = new ValueButton(QIcon(QStringLiteral(":/a.png")), false, {0.5f, 100.0f}, 5.0f, this);
    m_disparityButton = disparityButton;
    m_focusButton = focusButton;
    imageButton->setObjectName(QStringLiteral("imageButton"));
    modelButton->setObjectName(QStringLiteral("modelButton"));
    cursorButton->setObjectName(QStringLiteral("cursorButton"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    disparityButton->setObjectName(QStringLiteral("disparityButton"));
    focusButton->setObjectName(QStringLiteral("focusButton"));

    connect(imageButton, &QPushButton::clicked, this, [this] { emit OnLoadImage(); });
    connect(modelButton, &QPushButton::clicked, this, [this] { emit OnLoadModel(); });
    // clicked fires for the user's clicks but not for setChecked, so the checked state set further
    // down emits nothing; a listener has to start with the cursor on to agree with the button.
    connect(cursorButton, &QPushButton::clicked, this,
            [this](bool checked) { emit OnToggleCursor(checked); });
    connect(closeButton, &QPushButton::clicked, this, [this] { emit OnClose(); });
    connect(openPhoto, &QPushButton::clicked, this, [this] { emit OnOpenPhoto(); });
    connect(modelSize, &QPushButton::clicked, this, [this] { emit OnShowModelSize(); });
    connect(disparityButton, &ValueButton::OnValueChanged, this, &CameraControl::OnEyeDisparityChanged);
    connect(focusButton, &ValueButton::OnValueChanged, this, &CameraControl::OnFocusPlaneChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(20, 20, 20, 20);

    auto* iconButtons = new QVBoxLayout;
    iconButtons->setSpacing(50);
    auto* photoButtons = new QHBoxLayout;
    photoButtons->setSpacing(6);
    photoButtons->addWidget(imageButton);
    photoButtons->addWidget(openPhoto);
    // The stretch takes the spare width, so the pair stays together at the left of the row.
    photoButtons->addStretch();
    iconButtons->addLayout(photoButtons);
    auto* modelButtons = new QHBoxLayout;
    modelButtons->setSpacing(6);
    modelButtons->addWidget(modelButton);
    modelButtons->addWidget(modelSize);
    modelButtons->addStretch();
    iconButtons->addLayout(modelButtons);
    iconButtons->addWidget(cursorButton);
    // Checkable has to come first: setChecked does nothing on a button that cannot be checked.
    cursorButton->setCheckable(true);
    cursorButton->setChecked(true);

    auto* valueButtons = new QVBoxLayout;
    valueButtons->addWidget(disparityButton);
    valueButtons->addWidget(focusButton);

    layout->addLayout(iconButtons);
    // Index 1 is just behind the icon buttons, the one item so far; the value buttons added next
    // land below the gap.
    layout->insertSpacing(1, 50);
    layout->addLayout(valueButtons);
    layout->addStretch();
    layout->addWidget(closeButton);
    for (const char* logo : {":/velmor.png", ":/halden_white.png"}) {
        layout->addSpacing(10);
        layout->addWidget(logoLabel(QString::fromLatin1(logo)));
    }

    // The two narrow buttons are left out because this look would replace their size and style
    // sheet. The casts give the braced list a single element type, without which the loop could
    // not deduce it.
    for (QPushButton* button :
         {imageButton, modelButton, cursorButton, closeButton, static_cast<QPushButton*>(disparityButton),
          static_cast<QPushButton*>(focusButton)})
        applyButtonLook(button);
}

// Each call hands over a note beside the value, an empty one when the disparity is not limited, so
// the button is told of both states.
void CameraControl::showEyeDisparity(float value, bool limited) {
    m_disparityButton->setValue(value, limited ? QStringLiteral("limited") : QString());
}

void CameraControl::showFocusPlane(float value) {
    m_focusButton->setValue(value);
}

} // namespace all
