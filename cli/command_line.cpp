/*
 * Builds the texts that answer a command line: the help, and the messages for a missing command or
 * a word nothing took. The messages read names from the CLI::App objects at the time of the call,
 * so they follow whatever commands and options were registered. unknownWordMessage needs an App
 * that has already parsed, since it reads the words left over; the other functions need only the
 * registered names.
 */
#include "command_line.h"

#include "suggest.h"

namespace tonalis::cli {

namespace {

std::vector<std::string> commandNames(const CLI::App& program) {
    std::vector<std::string> names;
    // The filter accepts everything on purpose: called without one, get_subcommands returns only
    // the commands that were parsed.
    for (const CLI::App* sub : program.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(sub->get_name());
    return names;
}

// Every name of every option of `app` ("--recursive", "-r").
std::vector<std::string> optionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

std::string quoted(const std::string& word) {
    return "\"" + word + "\"";
}

} // namespace

std::string helpText(const CLI::App& program, const CLI::App* command) {
    if (command == nullptr)
        return program.get_formatter()->make_help(&program, program.get_name(),
                                                  CLI::AppFormatMode::Normal);
    // The program's name goes in front of the command's, so that the usage line shows the command
    // as it is typed.
    return command->get_formatter()->make_help(
        command, program.get_name() + " " + command->get_name(), CLI::AppFormatMode::Normal);
}

const CLI::App* findCommand(const CLI::App& program, const std::string& name) {
    for (const CLI::App* sub : program.get_subcommands([](const CLI::App*) { return true; }))
        if (sub->get_name() == name)
            return sub;
    return nullptr;
}

std::string unknownCommandMessage(const CLI::App& program, const std::string& word) {
    std::string message = "unknown command " + quoted(word);
    if (const std::string near = nearest(word, commandNames(program)); !near.empty())
        message += "; did you mean " + quoted(near) + "?";
    return message + " (" + program.get_name() + " --help lists the commands)";
}

std::string missingCommandMessage(const CLI::App& program) {
    const std::vector<std::string> names = commandNames(program);
    std::string list;
    // With three names the separators give "a, b or c"; a single name gets none.
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return "a command is required: " + list + " (" + program.get_name() + " --help tells more)";
}

std::optional<std::string> unknownWordMessage(const CLI::App& program) {
    // The first word left over, by the command that met it.
    const auto parsed = program.get_subcommands();
    const CLI::App* command = parsed.empty() ? nullptr : parsed.front();
    std::vector<std::string> words = command ? command->remaining() : std::vector<std::string>();
    // The command's leftovers come first. When the words come from the program instead, command is
    // cleared, so the prefix and the suggestions below no longer refer to it.
    if (words.empty()) {
        command = nullptr;
        words = program.remaining();
    }
    if (words.empty())
        return std::nullopt;
    const std::string word = words.front();
    const std::string where = command ? command->get_name() + ": " : "";
    // A lone "-" is not taken for an option and falls through to the argument messages.
    if (word.size() > 1 && word[0] == '-') {
        // The value is cut off before the comparison: "--sufix=_x" is looked up as "--sufix".
        // Without "=", find gives npos and the whole word stays.
        const std::string name = word.substr(0, word.find('='));
        std::vector<std::string> candidates = optionNames(command ? *command : program);
        if (command) {
            const auto global = optionNames(program);
            candidates.insert(candidates.end(), global.begin(), global.end());
        } else {
            const auto commands = commandNames(program);
            candidates.insert(candidates.end(), commands.begin(), commands.end());
        }
        std::string message = where + "unknown option " + quoted(name);
        if (const std::string near = nearest(name, candidates); !near.empty())
            message += "; did you mean " + near + "?";
        return message;
    }
    if (!command)
        return unknownCommandMessage(program, word);
    std::string message = where + "unexpected argument " + quoted(word);
    // Only this command's own options are candidates here, dashes included; the program's are not
    // added as they are above.
    if (const std::string near = nearest(word, optionNames(*command)); !near.empty())
        message += "; did you mean " + near + "?";
    return message;
}

} // namespace tonalis::cli
