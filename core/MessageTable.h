#pragma once
// A listener's answers as a table: one row a message, from the message (a name of
// MessageNames.h, or one of the fixed ids below kFirstMessageId) to the member function
// that answers it. The listener's OnMessage holds the table (there the handlers may be
// private) and asks it, so adding a message is one row:
//
//   intptr_t Bike::OnMessage(int id, void* data) {
//       static constexpr MessageRow<Bike> kRows[] = {
//           {messages::kRaceStart, &Bike::OnRaceStart},
//           {kMessageContactAdded, &Bike::OnContactAdded},
//       };
//       return AnswerMessage(kRows, *this, id, data);
//   }
//
// Rows are compared in their order and the first that matches answers; a name's id is
// looked up as MessageName::Is does (once per game state), so only the rows before the
// match are looked up. A message no row names gets `unanswered`.
#include "core/MessageNames.h"

#include <cstddef>
#include <cstdint>
#include <span>

template <class Listener> struct MessageRow {
    using Handler = intptr_t (Listener::*)(void* data);

    constexpr MessageRow(const MessageName& name, Handler handler) : name(&name), handler(handler) {}
    constexpr MessageRow(int fixedId, Handler handler) : fixedId(fixedId), handler(handler) {}

    bool Matches(int messageId) const { return name ? name->Is(messageId) : messageId == fixedId; }

    const MessageName* name = nullptr; // null: the row answers fixedId
    int fixedId = 0;
    Handler handler;
};

// The answer of the first row that matches the id, `unanswered` when none does.
template <class Listener>
intptr_t AnswerMessage(std::span<const MessageRow<Listener>> rows, Listener& listener, int messageId,
                       void* data, intptr_t unanswered = 0) {
    for (const MessageRow<Listener>& row : rows) {
        if (row.Matches(messageId))
            return (listener.*row.handler)(data);
    }
    return unanswered;
}

template <class Listener, std::size_t N>
intptr_t AnswerMessage(const MessageRow<Listener> (&rows)[N], Listener& listener, int messageId, void* data,
                       intptr_t unanswered = 0) {
    return AnswerMessage(std::span<const MessageRow<Listener>>(rows), listener, messageId, data, unanswered);
}
