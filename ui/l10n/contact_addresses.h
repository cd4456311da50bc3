#pragma once

// Addresses that the catalogue's texts name. They are macros so that every language's table
// can splice them into its string literals; code that needs them as values uses the constants.
#define BREVANTA_SUPPORT_EMAIL_ADDRESS "support@brevanta.app"
#define BREVANTA_CLOUD_CONSOLE_ADDRESS "https://console.cloud.google.com"

namespace ui {

// The recipient of problem reports.
inline constexpr char supportEmailAddress[] = BREVANTA_SUPPORT_EMAIL_ADDRESS;
// Where a user creates an OAuth client of their own.
inline constexpr char cloudConsoleAddress[] = BREVANTA_CLOUD_CONSOLE_ADDRESS;

}  // namespace ui
