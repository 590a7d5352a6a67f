/*
 * Builds an unopened argument whose message name is escaped while its path stays raw.
 */
#include "cli/named_stream.h"

#include "cli/escaped_text.h"

NamedStream NamedArgument(const std::string& path, const std::string& role) {
  const std::string name = path == "-" ? "standard " + role : role + " '" + EscapedText(path) + "'";
  return NamedStream{nullptr, name, path};
}
