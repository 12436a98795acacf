// Message boxes of a program run on the Qt backend, answered as they come up: by the button
// of the first rule whose text the box shows, else by its default button. Each box's text
// is kept in order, and `shown` hears of a box before it is answered. Boxes are polled, so
// they are found in every modal loop of the program.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct BoxAnswers {
    std::vector<std::string> seen;
    std::function<void(const std::string&)> shown;

    // Boxes whose text holds `fragment` are answered with the button reading `label`.
    void answer(std::string fragment, std::string label) { rules_.emplace_back(std::move(fragment), std::move(label)); }
    void forgetAnswers() { rules_.clear(); }

    void start() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool()) return;
            box->setProperty("answered", true);
            const std::string text = box->text().toStdString();
            seen.push_back(text);
            if (shown) shown(text);
            QAbstractButton* button = buttonFor(box, text);
            QTimer::singleShot(50, box, [box, button] {
                if (button) button->click();
                else box->close();
            });
        });
        poll_.start(20);
    }

  private:
    QAbstractButton* buttonFor(QMessageBox* box, const std::string& text) const {
        for (const auto& [fragment, label] : rules_) {
            if (text.find(fragment) == std::string::npos) continue;
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove('&').toStdString() == label) return button;
        }
        return box->defaultButton();
    }

    std::vector<std::pair<std::string, std::string>> rules_;
    QTimer poll_;
};
