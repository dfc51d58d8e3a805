/*
 * Encodes the text once from m_message, since message is already moved-from.
 */
#include "platform/core/Exception.h"

#include <utility>

#include "platform/core/Utf8.h"

Exception::Exception(String message) : m_message(std::move(message)), m_utf8(toUtf8(m_message)) {}
