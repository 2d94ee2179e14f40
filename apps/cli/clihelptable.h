#pragma once
// Every command and option of nimbal with its explanation: the one table from
// which "--help", the man page and the bash completion are made. A new option
// is one row here (and its handling in its command's file).
#include <vector>

// What an option's value (or a command's operands) is, for the completion.
enum class CliValueKind {
    None,         // a switch without a value
    Text,         // free text: nothing to complete
    File,         // a file name
    Folder,       // a folder name
    FileOrFolder, // a file or a folder
    Format,       // an output format name
    Setting,      // KEY=VALUE of the settings
};

struct CliOptionHelp {
    const char *Short = nullptr; // "-o", or nullptr
    const char *Long = nullptr;  // "--output"
    const char *Value = nullptr; // "OUTPUT", or nullptr for a switch
    CliValueKind Kind = CliValueKind::None;
    const char *Text = nullptr; // one or more sentences
    bool Required = false;      // shown without brackets in the usage line
    bool Repeatable = false;    // may be given more than once ("..." in the usage line)
};

struct CliCommandHelp {
    const char *Name = nullptr;     // "join"
    const char *Operands = nullptr; // "INPUT...", or nullptr
    CliValueKind OperandKind = CliValueKind::None;
    const char *Summary = nullptr;     // one line for the list of commands
    const char *Description = nullptr; // a paragraph for the command's own help
    std::vector<CliOptionHelp> Options;
};

struct CliToolHelp {
    const char *Summary = nullptr;      // what the tool is, one line
    const char *Description = nullptr;  // a paragraph
    std::vector<CliOptionHelp> Options; // options of the tool itself (--help, --version)
    std::vector<CliCommandHelp> Commands;
    const char *ExitStatus = nullptr; // a paragraph
    const char *Files = nullptr;      // a paragraph
};

// The table (built once).
const CliToolHelp &NimbalHelp();
// The command of that name, nullptr when there is none.
const CliCommandHelp *FindCommandHelp(const char *AName);
