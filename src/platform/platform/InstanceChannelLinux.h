#pragma once

#include "app/InstanceChannel.h"

#include <QString>
#include <memory>

/// @return the channel of the executable at that (canonical) path, in the user's runtime folder
std::unique_ptr<InstanceChannel> CreateInstanceChannel(const QString& executablePath);
/// @return the socket the channel of the executable listens on; empty when the user has no
/// private runtime folder
QString InstanceSocketPath(const QString& executablePath);
/// @return the message as the bytes that travel over the socket; with wantsAnswer the
/// listening instance answers with one byte once its event loop has taken the message
QByteArray EncodeHandoffFrame(const THandoffMessage& message, bool wantsAnswer);
