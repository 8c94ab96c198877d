// Pieces every view test uses: a fresh application context (settings from a
// scratch folder, both language files from the source tree), finding
// controls, answering modal dialogs, pictures of views, the main window
// ready for editing.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "core/codegen/statements.h"
#include "core/context/app_context.h"
#include "ui/app/main_window.h"

namespace flowtile::ui::test {

// The machine's defaults files and locale stay out: a fresh settings file
// means Japanese, as the tests' texts expect.
inline void startContext(context::AppContext& ctx, const QTemporaryDir& dir) {
    const std::string folder = dir.path().toStdString() + "/";
    context::startApplication(ctx, folder + "flowtile", folder + "flowtile.ini",
                              context::StartEnvironment{{}, 0});
    ctx.lang.LangFile[0] = std::string(FLOWTILE_SOURCE_DIR) + "/data/Japanese.Txt";
    ctx.lang.LangFile[1] = std::string(FLOWTILE_SOURCE_DIR) + "/data/English.Txt";
    ctx.lang.loadLanguage(0);
    ctx.lang.loadLanguage(1);
    ctx.settings.dataFolder = folder;
    ctx.userFolder = folder;
}

// The child control `name` of `w`; a test cannot go on without it.
template <typename T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no child %s", name);
    return c;
}
template <typename T>
T* child(QWidget& w, const char* name) {
    return child<T>(&w, name);
}

// A user's choice from a drop-down list.
inline void pick(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Runs `answer` on the next modal dialog that shows up (other than `after`).
// Runs `action` on the modal window of type T once `ready` holds for it.
template <class T>
void whenModal(std::function<bool(T*)> ready, std::function<void(T*)> action) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (w && ready(w)) {
            action(w);
        } else {
            QTimer::singleShot(20, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
}

inline void answerNextModal(std::function<void(QWidget*)> answer, QWidget* after = nullptr) {
    auto poll = std::make_shared<std::function<void()>>();
    QPointer<QWidget> previous(after);
    *poll = [answer, poll, previous, after] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (after == nullptr || (previous.isNull() || modal != after))) {
            answer(modal);
        } else {
            QTimer::singleShot(10, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
}

// On the next pop-up menu, `pick` looks at the menu and names the item to
// choose (nullptr: none); a disabled or missing item closes the menu.
inline void inNextMenu(std::function<QAction*(QMenu*)> pick) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [pick, poll] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(10, *poll);
            return;
        }
        QAction* chosen = pick(menu);
        if (chosen && chosen->isEnabled()) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    };
    QTimer::singleShot(0, *poll);
}

// The command a dialog opens with.
inline void setCommand(context::AppContext& ctx, int sno, int cno, int val1, int val2, int val3 = 0,
                       const std::string& cmt = {}) {
    model::EditCommand& ec = ctx.store.editCommand;
    ec.sno = sno;
    ec.cno = cno;
    ec.val1 = val1;
    ec.val2 = val2;
    ec.val3 = val3;
    ec.cmt = cmt;
}

// Saves a picture of `w` as <name>.png when the environment variable
// FLOWTILE_SHOTS names a folder.
inline void shoot(QWidget* w, const QString& name) {
    const QByteArray folder = qgetenv("FLOWTILE_SHOTS");
    if (folder.isEmpty()) return;
    w->show();
    QApplication::processEvents();
    w->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name +
                   QStringLiteral(".png"));
}

// What a picture of a dialog must show: every control it shows lies whole
// inside the dialog, with room to be seen, and every text of a label or
// button fits its width. Empty when so, else what is cut.
inline QString cutControls(QWidget* w) {
    w->show();
    QApplication::processEvents();
    QString cut;
    const QRect inside = w->rect();
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(w) || c->isWindow()) continue;
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        QString text;
        if (auto* l = qobject_cast<QLabel*>(c)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
        text.remove(QLatin1Char('&'));
        const bool clipped = !inside.contains(r) || r.width() <= 0 || r.height() <= 0;
        const bool squeezed = !text.isEmpty() && !text.contains(QLatin1Char('\n')) &&
                              !text.contains(QLatin1Char('<')) &&
                              c->fontMetrics().horizontalAdvance(text) > r.width() + 2 &&
                              !(qobject_cast<QLabel*>(c) && static_cast<QLabel*>(c)->wordWrap());
        if (clipped || squeezed)
            cut += c->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\" ");
    }
    return cut;
}

// A picture of a freshly built dialog view over the edit command; what it
// must show, as cutControls gives it.
template <class View>
QString shootView(context::AppContext& ctx, const QString& name) {
    View v(ctx);
    shoot(&v, name);
    const QString cut = cutControls(&v);
    return cut.isEmpty() ? QString() : name + QStringLiteral(": ") + cut;
}

// The first line of a row's C statement ("" when it has none).
inline std::string firstStatementLine(const context::AppContext& ctx, const model::FLOWTILE& row) {
    codegen::TextLines lines;
    codegen::statementLines(ctx, row, 0, lines);
    return lines.empty() ? std::string() : lines[0];
}

// Shows the main window at 1200 x 800 as at start-up; returns Main's program
// window, or nullptr when there is none or the window never showed.
inline ProgWindow* showForEditing(MainWindow& w) {
    w.resize(1200, 800);
    w.show();
    w.firstActivation();
    ProgWindow* main = w.programWindow(0);
    if (!QTest::qWaitForWindowExposed(&w)) return nullptr;
    return main;
}

}  // namespace flowtile::ui::test
