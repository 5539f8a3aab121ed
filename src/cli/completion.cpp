// SPDX-License-Identifier: GPL-3.0-or-later
// The bash completion of tevarro-cli, written from the option tables at build time
// (tevarro-cli --print-completion). The script only matches what is typed against fixed word
// lists and file names: nothing typed is ever evaluated.
#include <set>

#include "cli/command_syntax.h"

namespace tevarro::cli {

namespace {

// What completes the value of an option, from its placeholder.
std::string ValueKind(const OptionSyntax& o) {
  // These two are recognised by name because their placeholders, DEVICE and BACKEND, would
  // otherwise end as "none" and lose their special suggestions.
  if (o.name == "--port") return "port";
  if (o.name == "--lpt") return "lpt";
  if (o.value.find('|') != std::string::npos) {
    // The fixed words of "all|low|row:RR", "none|even|odd"; a word with a placeholder in it is
    // left to the user.
    std::string words;
    std::string word;
    // Ends the current word and keeps it only if it has no capital letter, the mark of a
    // placeholder: "all|low|row:RR" yields "words all low".
    auto take = [&] {
      bool literal = !word.empty();
      for (char c : word) literal = literal && !(c >= 'A' && c <= 'Z');
      if (literal) words += (words.empty() ? "" : " ") + word;
      word.clear();
    };
    for (char c : o.value) {
      if (c == '|') take();
      else word += c;
    }
    // No bar follows the last word, so it has to be taken here.
    take();
    // The prefix "words " is what the script's case pattern matches and then strips; the rest goes
    // to compgen as the word list.
    return "words " + words;
  }
  if (o.value == "DIR") return "dir";
  if (o.value == "FILE" || o.value == "IN" || o.value == "OUT" || o.value == "PATH") return "file";
  return "none";
}

// A word list as a single-quoted shell word; the tables hold no quotes.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

void AddGroups(const CommandSyntax& syntax, const std::string& path, std::string& out) {
  // A leaf gets no arm, so the shell function prints nothing for it. The script relies on that to
  // know that the command path is complete.
  if (syntax.subcommands.empty()) return;
  std::string names;
  for (const CommandSyntax& sub : syntax.subcommands) names += (names.empty() ? "" : " ") + sub.name;
  // Offered at the top level only; the script steps over a leading "help" when it works out the
  // path.
  if (path.empty()) names += " help";
  out += "    " + Quoted(path) + ") printf '%s\\n' " + Quoted(names) + " ;;\n";
  // The program's name is left out of these paths, because the script builds the same key from the
  // words typed after it: '' first, then for example 'eeprom'.
  for (const CommandSyntax& sub : syntax.subcommands) AddGroups(sub, path.empty() ? sub.name : path + ' ' + sub.name, out);
}

}  // namespace

// Writes three lookup functions, each a shell case statement filled from the tables, and then the
// fixed function that calls them. Their names and output formats are a contract with that fixed
// text, so both must change together.
std::string BashCompletion(const CommandSyntax& root) {
  std::string out =
      "# bash completion for tevarro-cli -*- shell-script -*-\n"
      "# Written by tevarro-cli --print-completion from its option tables.\n\n"
      "# The subcommands under a command path (\"\" for the program itself).\n"
      "_tevarro_cli_commands() {\n  case \"$1\" in\n";
  AddGroups(root, "", out);
  out += "  esac\n}\n\n# The options of a command path.\n_tevarro_cli_options() {\n  case \"$1\" in\n";
  std::string common;
  // Each entry starts with a space so that the list can be appended straight to a command's own
  // options.
  for (const OptionSyntax& o : CommonOptions()) common += " " + o.name + (o.alias.empty() ? "" : " " + o.alias);
  // The value arms belong to a later shell function than the option arms, so they are collected
  // here while one loop over the leaves produces both.
  std::string values;
  std::set<std::string> value_lines;
  for (const LeafCommand& leaf : LeafCommands(root)) {
    // Removes the program's name and the space after it, giving "eeprom read" for "tevarro-cli
    // eeprom read".
    const std::string path = leaf.path.substr(root.name.size() + 1);
    std::string names;
    for (const OptionSyntax& o : leaf.syntax->options) {
      names += (names.empty() ? "" : " ") + o.name + (o.alias.empty() ? "" : " " + o.alias);
      if (o.value.empty()) continue;
      // Each spelling needs its own arm, since the script looks up the word exactly as it was
      // typed.
      for (const std::string& spelling : {o.name, o.alias}) {
        if (!spelling.empty())
          values += "    " + Quoted(path + "|" + spelling) + ") printf '%s\\n' " + Quoted(ValueKind(o)) + " ;;\n";
      }
    }
    out += "    " + Quoted(path) + ") printf '%s\\n' " + Quoted(names + common) + " ;;\n";
  }
  // Reached for paths that are not leaves, where only the common options apply. The first space of
  // the list is dropped.
  out += "    *) printf '%s\\n' " + Quoted(common.substr(1)) + " ;;\n";
  out += "  esac\n}\n\n# How the value of an option completes: port, lpt, dir, file, none, or words W...\n"
         "_tevarro_cli_value() {\n  case \"$1|$2\" in\n";
  out += values;
  // --data-dir is a common option and so has no arm from the loop. The unquoted star accepts every
  // path, and the arm must stand before the catch-all because case takes the first match.
  out += "    *'|--data-dir') printf '%s\\n' dir ;;\n";
  out += "    *) printf '%s\\n' none ;;\n  esac\n}\n\n";
  // The sh delimiter is needed because the script itself contains a parenthesis followed by a
  // quote, which would end a plain raw string. For "tevarro-cli -q eeprom read --port" followed by
  // a new word, the loop skips -q, builds the path "eeprom read", skips --port, and the previous
  // word then selects the "port" completion.
  out += R"sh(_tevarro_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local path="" commands word i kind
  COMPREPLY=()
  # The command path: the leading words that name commands.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == --data-dir ]]; then
      ((i++))
      continue
    fi
    [[ $word == -* ]] && continue
    # "help COMMAND..." completes the command it asks about.
    [[ -z $path && $word == help ]] && continue
    commands=$(_tevarro_cli_commands "$path")
    [[ -z $commands ]] && break
    if [[ " $commands " == *" $word "* ]]; then
      path=${path:+$path }$word
    else
      break
    fi
  done
  if [[ $prev == -* ]]; then
    kind=$(_tevarro_cli_value "$path" "$prev")
    case $kind in
      port)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -W 'sim' -- "$cur"; compgen -f -- "$cur")
        return ;;
      lpt)
        mapfile -t COMPREPLY < <(compgen -W 'sim direct:378 direct:278 direct:3BC ppdev:/dev/parport0' -- "$cur")
        return ;;
      dir)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return ;;
      file)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return ;;
      words\ *)
        mapfile -t COMPREPLY < <(compgen -W "${kind#words }" -- "$cur")
        return ;;
      none) return ;;
    esac
  fi
  commands=$(_tevarro_cli_commands "$path")
  if [[ $cur == -* || -z $commands && $cur == "" && $path == "" ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_tevarro_cli_options "$path")" -- "$cur")
  elif [[ -n $commands ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -F _tevarro_cli tevarro-cli
)sh";
  return out;
}

}  // namespace tevarro::cli
