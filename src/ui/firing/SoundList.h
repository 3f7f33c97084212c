#pragma once

class QComboBox;
class TSoundCatalogue;

/// Fills the combo box with every sound's display name, the "no sound" entry included, in
/// alphabetical order.
void FillSoundList(const TSoundCatalogue& catalogue, QComboBox& combo);
