#include "firing/SoundList.h"

#include "sound/SoundCatalogue.h"

#include <QCollator>
#include <QComboBox>
#include <algorithm>

void FillSoundList(const TSoundCatalogue& catalogue, QComboBox& combo)
{
    QStringList names;
    for (const TVelLangSoundName& entry : catalogue.SoundNames)
        names.append(entry.DisplayName);
    // The user's language decides the order; "(None)" sorts among the names like any other.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), collator);
    combo.setUpdatesEnabled(false);
    combo.clear();
    combo.addItems(names);
    combo.setUpdatesEnabled(true);
}
