// For the seeded page only: the fault to plant, from the page's address (?planted=gl-error),
// handed to the program as the environment variable it reads.
(Module['preRun'] = Module['preRun'] || []).push(function() {
  var planted = new URLSearchParams(location.search).get('planted');
  if (planted) ENV['RING_SCENE_PLANTED'] = planted;
});
