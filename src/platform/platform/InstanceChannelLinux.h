#pragma once

#include "app/Handoff.h"
#include "app/InstanceChannel.h"

#include <QString>
#include <memory>

/// @return the channel of the executable at that (canonical) path
std::unique_ptr<InstanceChannel> CreateInstanceChannel(const QString& executablePath);
/// @return the socket the channel of the executable listens on, in the user's runtime folder,
/// cache folder or a folder of the user's own under /tmp, the first that is usable; empty when
/// none is
QString InstanceSocketPath(const QString& executablePath);
