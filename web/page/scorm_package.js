// The package for a course platform (SCORM 1.2): a zip holding imsmanifest.xml and the launch
// page, which is this same page with the exercise written into it, so that the package needs
// nothing else. The page writes itself again from its own parts: the build keeps its markup,
// each script's and style's text left out (#page-self, web/build/page_self.py), and the text of
// those elements is in the document as it was parsed, exactly: the markup and the elements' text
// put back in turn give the page's bytes. The zip is fflate's (vendored by the build), with a
// fixed time on every entry, so that the same exercise gives the same bytes.
var ScormPackage = (function() {
  var kLaunch = 'ring-scene.html';
  var kFile = 'ring-scene-exercise.zip';
  var kMostTitle = 200;
  // 1 January 2000, local time: a zip's times have no zone, and none before 1980.
  var kTime = new Date(2000, 0, 1, 0, 0, 0);
  // The page's script and style elements as the parser made them, before any script added one.
  var parsed = null;
  var capture = function() { parsed = Array.prototype.slice.call(document.querySelectorAll('script, style')); };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', capture);
  else capture();

  function xml(text) {
    return String(text).replace(/[&<>"']/g, function(c) {
      return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;'}[c];
    }).replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g, '');
  }

  // A score in SCORM 1.2's terms, right of most: score.raw and score.max, CMIDecimals that
  // platforms read from 0 to 100. Up to 100 steps, the counts themselves; past 100, of 100, raw
  // rounded down to hundredths. Rounded down, every count keeps a value of its own, in order (a
  // step is 0.01 of 100 at least, as a session has 10 000 calls at most), so that a platform's
  // comparison of raw with the mastery score (the score of the fewest right that pass) says
  // what the page's own does.
  function score(right, most) {
    if (most <= 100) return {raw: String(right), max: String(most)};
    var hundredths = Math.floor(10000 * right / most), rest = hundredths % 100;
    var raw = String((hundredths - rest) / 100) + (rest ? '.' + String(rest).padStart(2, '0').replace(/0$/, '') : '');
    return {raw: raw, max: '100'};
  }
  // The fewest right of most that meet the pass mark, as the lesson compares them.
  function fewestPassing(most, mark) {
    var right = Math.min(most, Math.ceil(mark * most / 100));
    while (right > 0 && Lesson.passes(right - 1, most, mark)) right--;
    while (right < most && !Lesson.passes(right, most, mark)) right++;
    return right;
  }

  // The page's markup: the pieces between its elements' texts, kept deflated in #page-self.
  function markup() {
    var self = document.getElementById('page-self');
    var binary;
    try {
      binary = atob(self ? self.textContent : '');
    } catch (e) {
      return Promise.resolve(null);
    }
    var bytes = Uint8Array.from(binary, function(c) { return c.charCodeAt(0); });
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Response(stream).text().then(JSON.parse).catch(function() { return null; });
  }

  // This page's text with the exercise's in #page-exercise, or null where the page cannot be
  // written again (its markup missing, or its elements not those it was built with).
  function pageText(pieces, exerciseText) {
    if (!Array.isArray(pieces) || !parsed || parsed.length !== pieces.length - 1) return null;
    var out = [pieces[0]];
    for (var k = 0; k < parsed.length; k++) {
      var element = parsed[k], open = /<(script|style)\b[^>]*>$/.exec(pieces[k]);
      if (!open || open[1] !== element.localName) return null;
      out.push(element.id === 'page-exercise' ? exerciseText.replace(/</g, '\\u003c') : element.textContent, pieces[k + 1]);
    }
    return out.join('');
  }

  // The manifest: one organization, one item titled by the teacher's note, its mastery score
  // where a pass mark is set (in the score's own units, as the platform compares them), and one
  // resource, the launch page, listing every file.
  // The score is of the steps to predict, or of 1 for a target reached (platform.js).
  function manifest(exercise, files) {
    var title = String(exercise.note || '').trim().slice(0, kMostTitle) || 'ring-scene';
    var most = exercise.kind === 'predict' ? exercise.session.calls.length : 1;
    var mastery = typeof exercise.passMark != 'number' ? '' :
        '\n        <adlcp:masteryscore>' + score(fewestPassing(most, exercise.passMark), most).raw + '</adlcp:masteryscore>';
    return '<?xml version="1.0" encoding="UTF-8"?>\n' +
        '<manifest identifier="ring-scene-exercise" version="1.0"\n' +
        '    xmlns="http://www.imsproject.org/xsd/imscp_rootv1p1p2"\n' +
        '    xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2"\n' +
        '    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"\n' +
        '    xsi:schemaLocation="http://www.imsproject.org/xsd/imscp_rootv1p1p2 imscp_rootv1p1p2.xsd' +
        ' http://www.imsglobal.org/xsd/imsmd_rootv1p2p1 imsmd_rootv1p2p1.xsd' +
        ' http://www.adlnet.org/xsd/adlcp_rootv1p2 adlcp_rootv1p2.xsd">\n' +
        '  <metadata>\n    <schema>ADL SCORM</schema>\n    <schemaversion>1.2</schemaversion>\n  </metadata>\n' +
        '  <organizations default="ring-scene">\n' +
        '    <organization identifier="ring-scene">\n' +
        '      <title>' + xml(title) + '</title>\n' +
        '      <item identifier="exercise" identifierref="page" isvisible="true">\n' +
        '        <title>' + xml(title) + '</title>' + mastery + '\n' +
        '      </item>\n    </organization>\n  </organizations>\n' +
        '  <resources>\n' +
        '    <resource identifier="page" type="webcontent" adlcp:scormtype="sco" href="' + kLaunch + '">\n' +
        files.map(function(f) { return '      <file href="' + xml(f) + '"/>\n'; }).join('') +
        '    </resource>\n  </resources>\n</manifest>\n';
  }

  // The zip: the manifest and the launch page, each at the fixed time.
  function zip(exercise, page) {
    if (!page) return null;
    var entries = {};
    entries['imsmanifest.xml'] = [fflate.strToU8(manifest(exercise, [kLaunch])), {mtime: kTime}];
    entries[kLaunch] = [fflate.strToU8(page), {mtime: kTime}];
    return fflate.zipSync(entries, {level: 9});
  }

  return {
    file: kFile,
    score: score,
    // A promise of the package's bytes for an exercise's text (web/lesson/exercise.js's format,
    // made and checked by the program); of null where the page cannot write itself.
    write: function(text) {
      var exercise = JSON.parse(text);
      return markup().then(function(pieces) { return zip(exercise, pieces && pageText(pieces, text)); });
    },
  };
})();
