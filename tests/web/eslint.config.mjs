// The lint of the page's scripts and of the scripts that serve, measure and test it, run from
// the project's folder by tests/checks/page_lint.sh.
import js from '@eslint/js';
import globals from 'globals';

export default [
    js.configs.recommended,
    {
        linterOptions: { reportUnusedDisableDirectives: 'error' },
        rules: {
            eqeqeq: 'error',
            'no-var': 'error',
            'prefer-const': 'error',
        },
    },
    // The page's own scripts are plain scripts, not modules; the emscripten module they start is a global.
    {
        files: ['src/backends/web/page/page.js'],
        languageOptions: {
            sourceType: 'script',
            globals: { ...globals.browser, createCrescent: 'readonly' },
        },
    },
    {
        files: ['src/backends/web/page/present.js'],
        languageOptions: { sourceType: 'script', globals: globals.worker },
    },
    {
        files: ['src/backends/web/page/service_worker.js'],
        languageOptions: { sourceType: 'script', globals: globals.serviceworker },
    },
    {
        files: ['src/backends/web/page/speaker_worklet.js'],
        languageOptions: { sourceType: 'script', globals: globals.audioWorklet },
    },
    {
        files: ['tools/web/*.mjs', 'tests/web/*.mjs', 'bench/*.mjs'],
        languageOptions: { sourceType: 'module', globals: globals.node },
    },
    // The page's tests and figures hand functions to the browser to run in the page.
    {
        files: ['tests/web/*.mjs', 'bench/*.mjs'],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
];
