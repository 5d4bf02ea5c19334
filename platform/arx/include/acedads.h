// Command-line input and module loading.
#pragma once

#include "AdAChar.h"
#include "adesk.h"
#include "adsdef.h"

// Reads an answer after the prompt. With cronly 0 a space ends the answer (as Enter does);
// otherwise only the end of the line does. The old form needs a buffer of 132 characters.
// RTNORM, RTCAN at the end of the input, RTINPUTTRUNCATED when the answer did not fit (the
// buffer then holds as much as fits), RTERROR for a missing buffer.
ACCORE_PORT int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result);
ACCORE_PORT int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufLen);

// The next acedGetInt, acedGetReal, acedGetKword or acedGetString accepts the keywords kwl
// (separated by spaces; the upper-case letters of a keyword are its shortest abbreviation) and
// honours the RSG_ bits of val. Cleared by every get function.
ACCORE_PORT int acedInitGet(int val, const ACHAR* kwl);
// RTNORM with the value, RTKWORD when a keyword was given (see acedGetInput), RTNONE for an
// empty answer when allowed, RTCAN at the end of the input.
ACCORE_PORT int acedGetInt(const ACHAR* prompt, int* result);
ACCORE_PORT int acedGetReal(const ACHAR* prompt, ads_real* result);
// One of the keywords of the last acedInitGet, written out in full.
ACCORE_PORT int acedGetKword(const ACHAR* prompt, ACHAR* result);
ACCORE_PORT int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t bufLen);
// The keyword that the last get function returned RTKWORD for.
ACCORE_PORT int acedGetInput(ACHAR* str);
ACCORE_PORT int acedGetInput(ACHAR* str, size_t bufLen);

// Selection sets. A set is named by an ads_name that the runtime's table of sets knows; a name
// that was freed or never made is refused (RTERROR), never followed. At most 128 sets are open
// at once, as in the application.
//
// acedSSGet asks for entities on the command line. str: NULL asks with "Select objects: " until
// an empty answer ends the selection; ":$" takes the prompts from pt1, an array of two texts (the
// prompt for selecting and the one for removing; NULL items keep "Select objects: " and
// "Remove objects: "); ":S" ends the selection at the first entity picked; "X" takes every
// entity of model space without asking. Modes combine (":$:S"). filter: NULL, or a chain of
// groups 0 (entity type, as DXF names it) and 8 (layer), each a text of names separated by
// commas, any letter case; other groups give RTERROR. Each answer is one line:
//   - an entity handle in hexadecimal, any case ("2A"); a handle that reads like a keyword is
//     written with a leading zero ("0A");
//   - a point "x,y" (or "x,y,z"): the nearest entity of model space within PICKBOX pixels of
//     it, in a plan view that fits the extents of model space onto 1920 x 1080 pixels (one pixel
//     is max(width / 1920, height / 1080) drawing units, or one unit for extents of no size);
//   - R or Remove / A or Add: the following picks remove from the set / add to it again;
//   - "*Cancel*" or Escape: RTCAN. An empty answer ends the selection (RTCAN when nothing was
//     selected); the end of the input is RTCAN.
// Anything else is answered with a sentence and asked again. RTNORM with the new set in ss;
// RTERROR for an unknown mode, a missing ss, ":$" without prompts, or too many open sets.
// Asks for one entity (prompt NULL: "Select object: "), answered as acedSSGet's picks are: a
// point "x,y" (or "x,y,z") picks the nearest entity of model space within the pick box, and
// ptres is that point (z 0 when not given); an entity handle picks that entity, and ptres is the
// point halfway along a line or polyline, a circle's centre, or the position of a point, text or
// block reference (the origin for an entity kept as read). RTNORM with entres naming the
// entity; RTERROR for an empty answer, a point that picks nothing (ptres is still that point) or
// a handle that names no entity of model space (each but the empty answer said in a sentence);
// RTCAN for "*Cancel*", Escape or the end of the input. Any other answer is answered with a
// sentence and asked again. RTERROR for a missing entres or ptres.
ACCORE_PORT int acedEntSel(const ACHAR* str, ads_name entres, ads_point ptres);

ACCORE_PORT int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2,
                          const struct resbuf* filter, ads_name ss);
ACCORE_PORT int acedSSLength(const ads_name ss, Adesk::Int32* len);
// The entity name of member i (from 0). RTERROR for an index outside the set.
ACCORE_PORT int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres);
ACCORE_PORT int acedSSFree(const ads_name ss);
// Both NULL: a new empty set in result. sname NULL: a new set holding ename. Otherwise adds
// ename to sname (once) and result names sname. RTERROR for a name that is not a live entity.
ACCORE_PORT int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result);
// Removes the entity from the set; RTERROR when it is not a member.
ACCORE_PORT int acedSSDel(const ads_name ename, const ads_name ss);
// RTNORM when the entity is a member of the set, RTERROR otherwise.
ACCORE_PORT int acedSSMemb(const ads_name ename, const ads_name ss);

// System variables, names in any letter case. RTSHORT: ATTDIA 0-1 (0), ATTREQ 0-1 (1), CMDDIA
// 0-1 (1), CMDECHO 0-1 (1), EXPERT 0-5 (0), FILEDIA 0-1 (1), OSMODE 0-32767 (4133), PICKBOX 0-50
// (3), TILEMODE 0-1 (1, kept in the drawing). RTSTR: CLAYER (a layer of the drawing, kept in
// it), PROJECTNAME (the database's), and the read-only ACADVER, DWGNAME, DWGPREFIX. The values
// that the drawing does not keep start again when a drawing is opened. acedGetVar fills result
// (a text is the caller's, freed with acutDelString or acad_free). acedSetVar takes a value of
// the variable's own type. RTERROR for an unknown name, a missing buffer, a value of another
// type or out of range, or a variable that is read-only; the variable then keeps its value.
ACCORE_PORT int acedGetVar(const ACHAR* sym, struct resbuf* result);
ACCORE_PORT int acedSetVar(const ACHAR* sym, const struct resbuf* val);

// Loads an ObjectARX module given by its Windows path (any letter case). RTNORM on success;
// RTERROR with the Windows last error set otherwise (ERROR_MOD_NOT_FOUND for a missing file,
// ERROR_BAD_EXE_FORMAT for a file that is not a module of this runtime).
ACCORE_PORT int acedArxLoad(const ACHAR* app);
// Unloads it (path or file name, with or without extension). RTNORM or RTERROR.
ACCORE_PORT int acedArxUnload(const ACHAR* app);

// Registers the application name in the working database, so that objects may hold extended data
// of it. RTNORM (also when it is registered already); RTERROR for a name that cannot be a
// symbol name or when there is no working database.
ACCORE_PORT int acdbRegApp(const ACHAR* appname);
