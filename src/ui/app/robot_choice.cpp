/*
 * Runs a modal dialog that asks which robot product the user has, with one radio button per entry
 * of model::kProducts. Each button may have a picture from `pictureFolder` beside it, scaled to 48
 * pixels high. Button ids are the products' indices, so the checked id maps straight back to
 * kProducts to give the returned title. Cancelling, closing, or pressing OK with nothing checked
 * returns nothing.
 */
#include "ui/app/robot_choice.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/context/own_texts.h"
#include "core/context/settings.h"
#include "core/model/profile.h"
#include "ui/common/qt_text.h"

namespace flowtile::ui {

std::optional<std::string> askRobot(QWidget* parent, int language, const std::string& current,
                                    const QString& pictureFolder) {
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("dlgRobot"));
    // The window title is the application title up to its first space; a title with no space is
    // kept whole.
    dlg.setWindowTitle(QString::fromLatin1(model::kApplicationTitle).section(' ', 0, 0));
    auto* layout = new QVBoxLayout(&dlg);
    auto* question =
        new QLabel(fromCp(context::ownText(context::OwnText::RobotQuestion, language)), &dlg);
    question->setObjectName(QStringLiteral("lblRobotQuestion"));
    layout->addWidget(question);
    auto* group = new QButtonGroup(&dlg);
    int index = 0;
    for (const model::Product& p : model::kProducts) {
        auto* row = new QHBoxLayout;
        auto* button = new QRadioButton(QString::fromLatin1(p.name), &dlg);
        button->setObjectName(QStringLiteral("rbRobot") + QString::fromLatin1(p.name));
        // When `current` matches no product title, no button starts checked.
        button->setChecked(current == p.title);
        // The id is the index into kProducts that is used again when the dialog closes.
        group->addButton(button, index++);
        row->addWidget(button, 1);
        // The product's picture beside its name, where the folder has one.
        const context::ProfileDefaults d =
            context::profileDefaults(context::selectProfile(p.title).profile);
        // The file name is appended directly to the folder, so the folder string has to end with a
        // separator for the picture to be found.
        const QString picture = pictureFolder + QString::fromLatin1(d.product);
        if (QFileInfo::exists(picture)) {
            auto* image = new QLabel(&dlg);
            image->setPixmap(QPixmap(picture).scaledToHeight(48, Qt::SmoothTransformation));
            row->addWidget(image);
        }
        layout->addLayout(row);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    // checkedId() is -1 when no button is checked, which is treated like a cancel.
    if (dlg.exec() != QDialog::Accepted || group->checkedId() < 0) return std::nullopt;
    return std::string(model::kProducts[group->checkedId()].title);
}

}  // namespace flowtile::ui
