#pragma once

#include <QList>
#include <QString>

// The texts of the About page's EULA, licences and credits tabs.
struct Credit {
    QString caption;
    QString description;
    bool primary = false;  // the first credit, for the audio libraries
};

QString aboutEulaText();
QString aboutLicencesText();
QList<Credit> aboutCredits();
