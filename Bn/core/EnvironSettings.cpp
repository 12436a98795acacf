/*
 * Holds the case files' two process-wide characters and reads or changes one environment's switch
 * for talking to the user.
 */
#include "Bn/core/EnvironSettings.h"

char CaseFileDelimChar_pz = '\t';
char MissingDataChar_pz = '*';

int32_t UserInteraction_pz(int32_t setting, environ_pz* env) {
    if (!CheckEnviron_pz(env, "UserInteraction_pz")) return -1;
    if (setting == -1) return env->UserInteraction;
    env->UserInteraction = setting != 0 ? 1 : 0;
    if (setting != 0) env->HasUserInteraction = 1;
    return env->UserInteraction;
}
