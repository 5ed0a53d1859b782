// process_context.cpp — the process's context as it is before start-up.
#include "runtime/api/types.h"
#include "runtime/frame/process_context.h"

namespace basic_runtime {

int32_t console_option = 0;
int32_t start_hidden_option = 0;
int32_t resizable_option = 0;
int32_t resize_mode_option = 0;

rt_string* command_line = nullptr;
int argument_count = 0;
char** argument_vector = nullptr;
rt_string* startup_directory = nullptr;
rt_string* program_directory = nullptr;

}  // namespace basic_runtime
