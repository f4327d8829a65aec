#pragma once

#include <QObject>

// The Qt side of the comparison: a sender with a plain signal, and a value with
// a change signal in the usual Qt setter style.
class QtSender : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void fired(int value);
};

class QtValue : public QObject {
    Q_OBJECT
public:
    int value() const { return m_value; }
    void setValue(int value) {
        if (value == m_value) {
            return;
        }
        m_value = value;
        Q_EMIT valueChanged(value);
    }
Q_SIGNALS:
    void valueChanged(int value);

private:
    int m_value = 0;
};
