#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/session.h"

// Times of the reports: seconds since 1970-01-01 00:00:00 UTC.

std::int64_t UtcSeconds(const LocalTime& time);

// "2026-12-16T09:30:05Z".
std::string IsoUtcTime(std::int64_t seconds);

// A time as the reports write it: "YYYY-MM-DDTHH:MM:SS", optionally a
// fraction of a second, then "Z" or the zone's offset "+HH:MM" / "-HH:MM";
// nothing for any other text or an impossible date.
std::optional<std::int64_t> ParseIsoTime(const std::string& text);

// How long ago, as the page says it: "przed chwilą", "5 min temu",
// "2 godz. temu" (up to 47), "9 dni temu"; a time ahead of now by more
// than a few minutes (a workstation's clock set wrong) says so.
std::string AgeText(std::int64_t secondsAgo);
